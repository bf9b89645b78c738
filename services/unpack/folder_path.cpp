#include "services/unpack/folder_path.h"

#include "services/unpack/ansi_chars.h"

namespace unpack {

namespace {

// Makes level (a path ending in "\"); the levels above it only when it cannot
// be made for want of them, so that the folders of an existing path are not
// each looked up again. They are still made from the top down.
bool MakeLevel(const std::string& level) {
    if (CreateDirectoryA(level.c_str(), nullptr)) return true;
    if (GetLastError() != ERROR_PATH_NOT_FOUND) return PathExists(level);
    std::size_t parent = std::string::npos;
    for (std::size_t i = 0; i + 1 < level.size(); i += CharLength(level, i))
        if (level[i] == '\\') parent = i;
    if (parent == std::string::npos || !MakeLevel(level.substr(0, parent + 1))) return false;
    return CreateDirectoryA(level.c_str(), nullptr) || PathExists(level);
}

}  // namespace

bool PathExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool CreateFolderPath(const std::string& folder) {
    std::string path = folder;
    if (!EndsWithBackslash(path)) path += '\\';
    return MakeLevel(path);
}

}  // namespace unpack
