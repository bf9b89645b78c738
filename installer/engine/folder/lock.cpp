#include "installer/engine/folder/lock.h"
#include "services/shell/wide.h"
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace installer {

std::string FolderLockName(const std::string& folder) {
    // Upper case as the file system compares names: in UTF-16, so that every
    // letter is folded, not only the ASCII ones.
    std::wstring wide = shell::Utf16(folder);
    (void)CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    // A hash, since a path may be longer than a name of an object may be.
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (wchar_t c : wide) {
        hash = (hash ^ static_cast<uint16_t>(c & 0xFF)) * 1099511628211ull;
        hash = (hash ^ static_cast<uint16_t>(static_cast<uint16_t>(c) >> 8)) * 1099511628211ull;
    }
    char name[64];
    (void)std::snprintf(name, sizeof(name), "Global\\TolvaneInstallFolder-%016llx",
                        static_cast<unsigned long long>(hash));
    return name;
}

FolderLock::FolderLock(const std::string& folder) : name_(FolderLockName(folder)) {}

FolderLock::~FolderLock() {
    if (held_) (void)ReleaseMutex(mutex_.get());
}

FolderLock::Taken FolderLock::Take(const std::function<void()>& onBusy, DWORD waitMilliseconds) {
    bool told = false;
    auto tell = [&] {
        if (!std::exchange(told, true) && onBusy) onBusy();
    };
    const ULONGLONG start = GetTickCount64();
    // What is left of the wait; INFINITE stays so.
    auto left = [&]() -> DWORD {
        if (waitMilliseconds == INFINITE) return INFINITE;
        const ULONGLONG spent = GetTickCount64() - start;
        return spent >= waitMilliseconds ? 0 : static_cast<DWORD>(waitMilliseconds - spent);
    };
    for (;;) {
        mutex_.reset(CreateMutexW(nullptr, FALSE, shell::Utf16(name_).c_str()));
        if (mutex_) break;
        if (GetLastError() != ERROR_ACCESS_DENIED) return Taken::Failed;
        // Made by an installer of another user or elevation, whose objects
        // this one may not open. It lives as long as that one installs.
        tell();
        if (left() == 0) return Taken::Busy;
        Sleep(std::min<DWORD>(200, left()));
    }
    DWORD wait = WaitForSingleObject(mutex_.get(), 0);
    if (wait == WAIT_TIMEOUT) {
        tell();
        wait = WaitForSingleObject(mutex_.get(), left());
    }
    // Abandoned: the holder ended during its run; this run writes every file again.
    held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    return held_ ? Taken::Held : wait == WAIT_TIMEOUT ? Taken::Busy : Taken::Failed;
}

}  // namespace installer
