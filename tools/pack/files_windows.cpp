/*
 * Gives the tool's UTF-8 paths to the wide-character Windows API and back, walks source folders
 * with FindFirstFileW and FindNextFileW, and maps stdio, rename and delete onto their Windows
 * forms. Each path is built with SourcePath, which turns "/" into "\", and is converted to UTF-16
 * just before the call.
 */
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <memory>

#include "tools/pack/files.h"
#include "tools/pack/windows_text.h"

namespace pack {

// Two passes: the first asks for the UTF-16 length, the second fills a string of that size; a
// length of 0, from empty or failed input, yields an empty string.
std::wstring WideFromUtf8(const std::string& text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) (void)MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// The same two passes as WideFromUtf8, in the other direction.
std::string Utf8FromWide(const std::wstring& text) {
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        (void)WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length, nullptr,
                                  nullptr);
    return utf8;
}

namespace {

struct CloseFind {
    void operator()(HANDLE find) const { (void)FindClose(find); }
};

// FILETIME counts 100-nanosecond ticks from 1601; dividing by ten million gives seconds and the
// 1601-to-1970 gap is taken off, so 116444736000000000 ticks give 0.
int64_t UnixSeconds(const FILETIME& time) {
    constexpr int64_t kTicksPerSecond = 10000000LL;
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
    const int64_t ticks = static_cast<int64_t>(static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime);
    return ticks / kTicksPerSecond - kSecondsFrom1601To1970;
}

bool Walk(const std::string& root, const std::string& prefix, std::vector<SourceItem>& items) {
    WIN32_FIND_DATAW found;
    const std::wstring pattern = WideFromUtf8(SourcePath(root, prefix) + "*");
    std::unique_ptr<void, CloseFind> search(FindFirstFileW(pattern.c_str(), &found));
    // The handle is released so the deleter never calls FindClose on INVALID_HANDLE_VALUE; a
    // folder with nothing in it reports ERROR_FILE_NOT_FOUND and counts as read.
    if (search.get() == INVALID_HANDLE_VALUE) {
        (void)search.release();
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    do {
        const std::wstring wide = found.cFileName;
        if (wide == L"." || wide == L"..") continue;
        SourceItem item;
        item.name = prefix + Utf8FromWide(wide);
        item.folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (item.folder) item.name += '/';
        // A linked folder could hold its own parent: it is named, not followed.
        if (item.folder && (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) item.problem = "is a link to a folder";
        // A device is marked after the folder-link test, so its problem replaces that one.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) item.problem = "is neither a file nor a folder";
        item.size = item.folder ? 0 : static_cast<uint64_t>(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
        item.modified = UnixSeconds(found.ftLastWriteTime);
        // Hidden and system are left out: Wine reports every dot file as hidden.
        item.readOnly = !item.folder && (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
        items.push_back(item);
        if (item.folder && !item.problem && !Walk(root, item.name, items)) return false;
    } while (FindNextFileW(search.get(), &found));
    // The loop ends when FindNextFileW fails; only running out of entries counts as success.
    return GetLastError() == ERROR_NO_MORE_FILES;
}

}  // namespace

std::optional<std::vector<SourceItem>> ReadSourceTree(const std::string& folder) {
    const DWORD attributes = GetFileAttributesW(WideFromUtf8(folder).c_str());
    // Walk takes ERROR_FILE_NOT_FOUND as an empty folder, so the root is first checked to be an
    // existing folder.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
    std::vector<SourceItem> items;
    if (!Walk(folder, "", items)) return std::nullopt;
    return items;
}

std::string SourcePath(const std::string& folder, const std::string& name) {
    std::string path = folder;
    // A separator is added only when the folder lacks one at its end, so "C:\src" and "a/b.txt"
    // give "C:\src\a\b.txt"; an empty folder leaves the name as a relative path.
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    for (char c : name) path += c == '/' ? '\\' : c;
    return path;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
    return _wfopen(WideFromUtf8(path).c_str(), WideFromUtf8(mode).c_str());
}

int SeekFile(std::FILE* file, int64_t offset, int origin) { return _fseeki64(file, offset, origin); }

int64_t TellFile(std::FILE* file) { return _ftelli64(file); }

bool RenameOver(const std::string& from, const std::string& to) {
    return MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

void RemoveFile(const std::string& path) { (void)DeleteFileW(WideFromUtf8(path).c_str()); }

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

// Binary mode stops the C runtime from turning each "\n" into "\r\n", so output bytes go out as
// written.
void PrepareOutput() {
    (void)_setmode(_fileno(stdout), _O_BINARY);
    (void)_setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace pack
