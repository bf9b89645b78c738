// Takes an install folder's lock with the installer's own code and holds it,
// so that a test can start installers into that folder and look at them
// while they wait.
//
//   tolvane-folderlock FOLDER SIGNAL_DIR
//
// Creates SIGNAL_DIR\held once it holds the lock, listing the names in FOLDER
// at that moment, one a line (what an installer that had the lock before left
// there), then lets it go when SIGNAL_DIR\go exists (or after 60 s). Exit
// code 0, or 1 when the lock could not be taken.
#include <windows.h>

#include <string>

#include "installer/engine/folder/lock.h"

int main(int argc, char** argv) {
    if (argc != 3) return 64;
    const std::string signals = argv[2];
    installer::FolderLock lock(argv[1]);
    if (lock.Take(nullptr, INFINITE) != installer::FolderLock::Taken::Held) return 1;
    std::string names;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((std::string(argv[1]) + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do names += std::string(found.cFileName) + "\n";
        while (FindNextFileA(search, &found));
        (void)FindClose(search);
    }
    const HANDLE held = CreateFileA((signals + "\\held").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held != INVALID_HANDLE_VALUE) {
        DWORD wrote = 0;
        (void)WriteFile(held, names.data(), static_cast<DWORD>(names.size()), &wrote, nullptr);
        (void)CloseHandle(held);
    }
    const std::string go = signals + "\\go";
    for (int ticks = 0; ticks < 1200 && GetFileAttributesA(go.c_str()) == INVALID_FILE_ATTRIBUTES; ++ticks) Sleep(50);
    return 0;
}
