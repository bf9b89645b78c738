#pragma once
// The uninstaller this program makes of its own image, and its role.
#include <cstdint>
#include <optional>
#include <string>

namespace installer {

// The uninstaller made from the running program's own file (see
// services/unpack/uninstaller_cut.h); std::nullopt when it cannot be read or made.
std::optional<std::string> OwnUninstallerImage();

// True when this program is a marked uninstaller.
bool RunsAsUninstaller();

}  // namespace installer
