#pragma once
// The checks of tolvane-pack check over an archive that is open already.
#include <minizip/unzip.h>

#include <string>

namespace pack {

// headPasses: the archive's first 32 bytes pass the installer's quick test.
// archiveName names the archive in what is printed. The exit code of Check.
int CheckZip(unzFile zip, bool headPasses, const std::string& archiveName, const std::string& program);

}  // namespace pack
