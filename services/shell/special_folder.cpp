#include <shlobj.h>

#include <iterator>

#include "services/shell/shell.h"
#include "services/shell/wide.h"

namespace shell {
namespace {

// CSIDL of folder numbers 1..8.
constexpr int kShellFolders[] = {
    CSIDL_PERSONAL, CSIDL_FAVORITES, CSIDL_DESKTOPDIRECTORY, CSIDL_FONTS,
    CSIDL_STARTMENU, CSIDL_PROGRAMS, CSIDL_STARTUP, CSIDL_APPDATA,
};
constexpr int kLastShellFolder = static_cast<int>(std::size(kShellFolders));

// The functions of numbers 9..11 give the length, 0 on failure and the needed
// size when the path does not fit; only a path that fits counts.
bool Fits(UINT length, DWORD size) {
    return length != 0 && length < size;
}

}  // namespace

std::string SpecialFolder(int number) {
    wchar_t buffer[MAX_PATH] = L"";
    bool found = false;
    if (number >= 1 && number <= kLastShellFolder) {
        found = SHGetSpecialFolderPathW(nullptr, buffer, kShellFolders[number - 1], FALSE) != FALSE;
    } else if (number == 9) {
        found = Fits(GetWindowsDirectoryW(buffer, MAX_PATH), MAX_PATH);
    } else if (number == 10) {
        found = Fits(GetSystemDirectoryW(buffer, MAX_PATH), MAX_PATH);
    } else if (number == 11) {
        found = Fits(GetTempPathW(MAX_PATH, buffer), MAX_PATH);
    }
    if (!found) return std::string();

    std::wstring path(buffer);
    if (!path.empty() && path.back() != L'\\') {
        // The result must still fit a MAX_PATH buffer with its terminator.
        if (path.size() + 1 >= MAX_PATH) return std::string();
        path += L'\\';
    }
    return Utf8(path);
}

}  // namespace shell
