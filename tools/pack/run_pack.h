#pragma once
// tolvane-pack's command line: which command, with which options.
#include <string>
#include <vector>

namespace pack {

// args without the program's own name, in UTF-8; the exit code (pack.h).
int RunPack(const std::vector<std::string>& args);

}  // namespace pack
