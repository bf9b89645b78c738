#pragma once
// One unpacking into a folder at a time, across all the installers running on
// the machine: a named mutex whose name comes from the folder's path. Any
// process may make that name first and hold it, so a wait for it is bounded.
#include "services/shell/handle.h"
#include <functional>
#include <string>

namespace installer {

class FolderLock {
public:
    // folder: an absolute path in full form (no "." or ".." parts).
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    enum class Taken { Held, Busy, Failed };
    // Waits at most waitMilliseconds (INFINITE: without a bound) until this
    // thread holds the lock; onBusy runs once, first, when another process
    // holds it. Busy when the wait ran out, Failed when the lock cannot be
    // had at all, with GetLastError telling why. The thread that took the lock releases it (the destructor).
    Taken Take(const std::function<void()>& onBusy, DWORD waitMilliseconds);

private:
    std::string name_;
    UniqueKernelHandle mutex_;
    bool held_ = false;
};

// How long an installer or uninstaller waits for the lock: a minute, which
// no other run into the folder holds it for unless it is stuck or a squatter.
// The test build takes TOLVANE_LOCK_WAIT_MS instead when it is set.
DWORD FolderLockWait();

// The name of the folder's lock: the same for every spelling of the path
// that differs only in letter case.
std::string FolderLockName(const std::string& folder);

}  // namespace installer
