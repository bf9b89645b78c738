#pragma once
// What the uninstaller removes from an install folder: the items of the
// install record, in reverse order, and the shortcuts to this install's
// program that the record names. Texts are in UTF-8.
#include "installer/engine/bookkeeping/record.h"
#include <optional>
#include <string>
#include <vector>

namespace installer {

struct PlannedRemoval {
    std::string relative;  // as the record lists it
    std::string path;      // in full
    bool folder = false;
};

// The record's items as paths inside folder, in the order of removal (the
// reverse of the install's); std::nullopt when an item would lie outside the
// folder or name a device: such a record was not written by an install.
std::optional<std::vector<PlannedRemoval>> PlanRemoval(const std::string& folder,
                                                       const std::vector<RecordedItem>& items);

// Removes the planned items: files, and folders only when they are empty, so
// that what the user added stays with its folders. Nothing is removed through
// a link below folder, nor a link itself. Returns the files that are still
// there and could not be removed; files already gone count as removed.
std::vector<std::string> RemovePlanned(const std::string& folder, const std::vector<PlannedRemoval>& plan);

// Removes the shortcut named name in each place (keys of
// installer/engine/system/shortcut_places.h) when it points to program; returns the
// links that do and cannot be removed.
std::vector<std::string> RemoveShortcutsTo(const std::vector<std::string>& places, const std::string& name,
                                           const std::string& program);

// Removes the backups that runs left and the top-level files of the
// installer's own bookkeeping folder, the record among them, then the folder
// when that left it empty.
void RemoveInstallData(const std::string& folder);

}  // namespace installer
