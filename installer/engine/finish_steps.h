#pragma once
// The steps around an install run that the window and the install without a
// window share. Texts are in UTF-8; a step's failure comes back
// as the reason to report, empty when the step succeeded.
#include <string>

namespace installer {

// The shortcuts named product::kShortcutName, to folder + "\" + programFile, in
// every place of installer/engine/system/shortcut_places.h; what failed first.
std::string WriteShortcut(const std::string& folder, const std::string& programFile);

// The step after a complete unpack and its registration: the shortcuts. What
// failed first, the shortcut or the registration before it;
// empty when nothing did.
std::string FinishInstall(const std::string& folder, const std::string& programFile, const std::string& registration);

// Starts folder + "\" + programFile with a normal window as the user at the
// desktop (services/shell/start_as_user.h), in folder: the program's own, as
// its shortcut starts it, not the installer's (a Downloads folder, where a DLL
// the program loads by a bare name may lie in wait). The log says by which route.
std::string StartInstalledProgram(const std::string& folder, const std::string& programFile);

}  // namespace installer
