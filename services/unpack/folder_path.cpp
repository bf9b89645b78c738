#include "services/unpack/folder_path.h"

#include <windows.h>

#include "services/shell/wide.h"

namespace unpack {

namespace {

// After CreateDirectoryW refused: whether the level is there anyway (made by
// someone else, or a drive's root); when not, the refusal stays the last error.
bool ExistsAfterRefusal(const std::string& level) {
    const DWORD refusal = GetLastError();
    if (PathExists(level)) return true;
    SetLastError(refusal);
    return false;
}

// Makes level (a path ending in "\"); the levels above it only when it cannot
// be made for want of them, so that the folders of an existing path are not
// each looked up again. They are still made from the top down.
bool MakeLevel(const std::string& level) {
    const std::wstring wide = shell::Utf16(level);
    if (CreateDirectoryW(wide.c_str(), nullptr)) return true;
    if (GetLastError() != ERROR_PATH_NOT_FOUND) return ExistsAfterRefusal(level);
    const std::size_t parent = level.find_last_of('\\', level.size() - 2);
    if (level.size() < 2 || parent == std::string::npos || !MakeLevel(level.substr(0, parent + 1))) return false;
    return CreateDirectoryW(wide.c_str(), nullptr) || ExistsAfterRefusal(level);
}

}  // namespace

bool PathExists(const std::string& path) {
    return GetFileAttributesW(shell::Utf16(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool CreateFolderPath(const std::string& folder) {
    std::string path = folder;
    if (path.empty() || path.back() != '\\') path += '\\';
    return MakeLevel(path);
}

}  // namespace unpack
