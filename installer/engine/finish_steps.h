#pragma once
// The steps around an install run that the window and the install without a
// window share. Texts are in UTF-8; a step's failure comes back
// as the reason to report, empty when the step succeeded.
#include "installer/engine/install_record.h"
#include "services/unpack/entry_list.h"
#include <string>
#include <vector>

namespace installer {

// What the entries put into folder, as the install record lists it.
std::vector<RecordedItem> RecordOf(const std::vector<unpack::ListedEntry>& entries, const std::string& folder);

// The shortcuts named product::kShortcutName, to folder + "\" + programFile, in
// every place of installer/engine/shortcut_places.h; what failed first.
std::string WriteShortcut(const std::string& folder, const std::string& programFile);

// The step after a complete unpack and its registration: the shortcuts. What
// failed first, the shortcut or the registration before it;
// empty when nothing did.
std::string FinishInstall(const std::string& folder, const std::string& programFile, const std::string& registration);

// Starts folder + "\" + programFile with a normal window, from the own folder.
std::string StartInstalledProgram(const std::string& folder, const std::string& programFile);

}  // namespace installer
