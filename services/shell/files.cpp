/*
 * Path tests and file changes over the wide Windows calls, each taking a UTF-8 path through Utf16.
 * Failure comes back only as false or, for the drive letter, '@'. Deleting retries once without
 * the read-only attribute. Renaming builds a variable-length FILE_RENAME_INFO for a file the
 * caller already holds open.
 */
#include "services/shell/handle.h"
#include "services/shell/shell.h"
#include "services/shell/wide.h"

#include <algorithm>
#include <vector>

namespace shell {

bool PathExists(const std::string& path) {
    WIN32_FIND_DATAW found;
    const UniqueFindHandle search(FindFirstFileW(Utf16(path).c_str(), &found));
    return static_cast<bool>(search);
}

char CurrentDirectoryDrive() {
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
    // '@' covers an empty or too-long result, a second character that is not a colon (a UNC path
    // such as \\server\share), and a first character that is not ASCII.
    if (length < 2 || length >= MAX_PATH || folder[1] != L':' || folder[0] >= 0x80) return '@';
    // A lower-case letter is made upper-case: "d:\x" gives 'D'.
    return static_cast<char>(folder[0] >= L'a' && folder[0] <= L'z' ? folder[0] - L'a' + L'A' : folder[0]);
}

bool CreateFolder(const std::string& path) {
    return CreateDirectoryW(Utf16(path).c_str(), nullptr) != FALSE;
}

namespace {

bool DeleteClearingReadOnly(const wchar_t* path) {
    if (DeleteFileW(path)) return true;
    DWORD error = GetLastError();
    // Only an access-denied failure is retried; any other error goes straight to the final test.
    if (error == ERROR_ACCESS_DENIED) {
        const DWORD attributes = GetFileAttributesW(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
            SetFileAttributesW(path, attributes & ~FILE_ATTRIBUTE_READONLY)) {
            if (DeleteFileW(path)) return true;
            error = GetLastError();
        }
    }
    // A file that was already gone counts as deleted.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

bool DeleteFileClearingReadOnly(const std::string& path) { return DeleteClearingReadOnly(Utf16(path).c_str()); }
bool DeleteFileClearingReadOnly(const std::wstring& path) { return DeleteClearingReadOnly(path.c_str()); }

bool RenameOpenFile(HANDLE file, const std::string& target, bool replace) {
    const std::wstring name = Utf16(target);
    // An empty target is refused before the buffer is built.
    if (name.empty()) return false;
    // The name is not terminated: FileNameLength gives its size in bytes, so "D:\a" gives 8.
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = replace;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), info->FileName);
    return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != FALSE;
}

}  // namespace shell
