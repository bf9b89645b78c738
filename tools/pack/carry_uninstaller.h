#pragma once
// The signed uninstaller that a one-file installer carries. `tolvane-pack
// uninstaller` makes the complete uninstall.exe from the plain installer at
// build time, for the publisher to sign; `build --uninstaller` takes the
// signed file only when it is that very uninstaller, puts it after the
// payload and names it in the installer's uninstaller record, which the
// installer's own signature then covers (services/unpack/uninstaller_record.h).
#include <optional>
#include <string>

#include "tools/pack/installer_file.h"
#include "tools/pack/pack.h"

namespace pack {

// tolvane-pack uninstaller OUT --installer SETUP.exe
int MakeUninstaller(const std::string& out, const std::string& setup);

// tolvane-pack build SOURCE_DIR OUT --installer SETUP.exe [--beside OUT.exe]
// --uninstaller SIGNED.exe: BuildInstaller's installer, carrying SIGNED.exe
// after everything else. A SIGNED.exe that is not the uninstaller of
// SETUP.exe is refused before anything is written.
int BuildCarryingUninstaller(const std::string& source, const std::string& out, const std::string& program,
                             const std::string& setup, const std::string& beside, const std::string& uninstaller,
                             const SolidOptions& options);

// tolvane-pack check of the uninstaller an installer (read from path)
// carries, held against its record as the installer holds it: kOk when it
// carries none or an intact one; else kProblems, with the finding printed.
int CheckCarriedUninstaller(const std::string& path, const InstallerFile& installer);

}  // namespace pack
