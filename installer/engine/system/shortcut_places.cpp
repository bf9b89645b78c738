/*
 * Turns the place key that an install record names into a special folder number, and builds the
 * path of a shortcut there.
 */
#include "installer/engine/system/shortcut_places.h"
#include "services/shell/shell.h"

namespace installer {

const std::vector<ShortcutPlace>& ShortcutPlaces() {
    static const std::vector<ShortcutPlace> places = {{"desktop", 3}, {"programs", 6}};
    return places;
}

const ShortcutPlace* FindShortcutPlace(const std::string& key) {
    for (const ShortcutPlace& place : ShortcutPlaces())
        if (key == place.key) return &place;
    return nullptr;
}

std::string ShortcutPath(const ShortcutPlace& place, const std::string& name) {
    const std::string folder = shell::SpecialFolder(place.folder);  // ends in a backslash
    // With no folder found, the path is empty; otherwise a name "App" gives the folder followed by
    // "App.lnk".
    return folder.empty() ? std::string() : folder + name + ".lnk";
}

}  // namespace installer
