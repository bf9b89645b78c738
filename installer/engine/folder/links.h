#pragma once
// Links below the install folder are never followed: no delete, rename,
// listing, open for writing or attribute change goes through one. Windows
// shows a link (a symbolic link or a junction) by its reparse-point attribute
// when asked by path; a handle opened without following links does not tell
// it everywhere (Wine reports the target's attributes there), so the check is
// made by path, on every part below the install folder.
//
// Between a check and the use of the path, the part checked could be changed.
// The run closes that gap by whom it lets change the folder, not by timing:
// an elevated run first gives the folder a protected descriptor, so that only
// SYSTEM, Administrators and the installing user may change anything in it
// (see security.h); a run that is not elevated works in a folder only
// its own user and the administrators could change. What was planted before
// is what the checks are for.
#include <string>
#include <unordered_set>

namespace installer {

// True when something is at path and it is a link.
bool IsLink(const std::string& path);

// Checks of paths below one folder that remember the folders found plain, so
// that a run asks once per folder, not once per file.
class LinkCheck {
public:
    explicit LinkCheck(std::string folder) : folder_(std::move(folder)) {}
    // The first part of relative ("\" separators) that is a link, in full;
    // empty when none is. withLast: the last part counts too.
    std::string FirstLink(const std::string& relative, bool withLast);

private:
    std::string folder_;
    std::unordered_set<std::string> plain_;  // parts of paths, as given, found not to be links
};

// The same for one path, the last part included.
std::string LinkOnPath(const std::string& folder, const std::string& relative);

}  // namespace installer
