#include "services/shell/handle.h"
#include "services/shell/shell.h"

#include <algorithm>
#include <vector>

namespace shell {

bool PathExists(const std::string& path) {
    WIN32_FIND_DATAA found;
    const UniqueFindHandle search(FindFirstFileA(path.c_str(), &found));
    return static_cast<bool>(search);
}

bool CreateFolder(const std::string& path) {
    return CreateDirectoryA(path.c_str(), nullptr) != FALSE;
}

namespace {

// The ANSI and the wide forms of the calls that the delete below makes.
BOOL DeleteByName(const char* path) { return DeleteFileA(path); }
BOOL DeleteByName(const wchar_t* path) { return DeleteFileW(path); }
DWORD AttributesOf(const char* path) { return GetFileAttributesA(path); }
DWORD AttributesOf(const wchar_t* path) { return GetFileAttributesW(path); }
BOOL SetAttributes(const char* path, DWORD attributes) { return SetFileAttributesA(path, attributes); }
BOOL SetAttributes(const wchar_t* path, DWORD attributes) { return SetFileAttributesW(path, attributes); }

template <typename Char>
bool DeleteClearingReadOnly(const Char* path) {
    if (DeleteByName(path)) return true;
    DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED) {
        const DWORD attributes = AttributesOf(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
            SetAttributes(path, attributes & ~FILE_ATTRIBUTE_READONLY)) {
            if (DeleteByName(path)) return true;
            error = GetLastError();
        }
    }
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

bool DeleteFileClearingReadOnly(const std::string& path) { return DeleteClearingReadOnly(path.c_str()); }
bool DeleteFileClearingReadOnly(const std::wstring& path) { return DeleteClearingReadOnly(path.c_str()); }

bool RenameOpenFile(HANDLE file, const std::string& target, bool replace) {
    const int length = MultiByteToWideChar(CP_ACP, 0, target.c_str(), -1, nullptr, 0);
    if (length <= 1) return false;
    std::wstring name(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_ACP, 0, target.c_str(), -1, name.data(), length) != length) return false;
    name.pop_back();
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = replace;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), info->FileName);
    return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != FALSE;
}

}  // namespace shell
