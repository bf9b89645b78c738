#pragma once
// Where an install writes its shortcuts, and the uninstaller looks for them:
// the user's desktop and the Programs folder of the user's Start menu, where
// Windows search finds programs. The install record names each place by its
// key, never by a path, so that a record changed by someone else can point
// the uninstaller at no other file.
#include <string>
#include <vector>

namespace installer {

struct ShortcutPlace {
    const char* key;  // as the install record names it
    int folder;       // the shell::SpecialFolder number
};

// Every place, the desktop first.
const std::vector<ShortcutPlace>& ShortcutPlaces();

// The place of this key; null for a key that is none of them.
const ShortcutPlace* FindShortcutPlace(const std::string& key);

// The shortcut named name (without ".lnk") in the place; empty when the
// place's folder cannot be found.
std::string ShortcutPath(const ShortcutPlace& place, const std::string& name);

}  // namespace installer
