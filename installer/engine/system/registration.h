#pragma once
// The entry in Windows' list of installed programs, per user, and the
// uninstaller it names. Texts are in UTF-8; a failure comes back
// as the reason to report, empty on success.
#include <string>

#include "installer/product.h"

namespace installer {

// The last step of a successful install into folder: writes the uninstaller
// there, then the entry pointing to it (written anew, so that a reinstall
// anywhere makes the entry this install's).
std::string RegisterUninstaller(const std::string& folder, const std::string& programFile);

// Removes the entry when it belongs to the install in folder; an entry of an
// install elsewhere stays. False when it belongs here and cannot be removed.
bool RemoveRegistration(const std::string& folder);

}  // namespace installer
