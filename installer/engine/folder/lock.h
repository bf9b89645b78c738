#pragma once
// One unpacking into a folder at a time, across all the installers running on
// the machine: a named mutex whose name comes from the folder's path.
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

    // Waits until this thread holds the lock; onBusy runs once, first, when
    // another installer holds it. False when the lock cannot be had at all.
    // The thread that took the lock releases it (the destructor).
    bool Take(const std::function<void()>& onBusy);

private:
    std::string name_;
    UniqueKernelHandle mutex_;
    bool held_ = false;
};

// The name of the folder's lock: the same for every spelling of the path
// that differs only in letter case.
std::string FolderLockName(const std::string& folder);

}  // namespace installer
