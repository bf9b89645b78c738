#pragma once
// The install run that the window and the install without a window share.
// Texts are in the ANSI code page.
#include "installer/engine/install_result.h"
#include "services/unpack/unpack.h"
#include <atomic>
#include <functional>
#include <string>

namespace installer {

// How the window stops a run it no longer shows. The run begins to change the
// folder only after it holds the folder's lock; a stop requested before then
// leaves the folder untouched and needs no waiting, one requested after it
// lets the run end its entry and undo it, and the caller waits for that.
class RunStop {
public:
    // The run, once it holds the lock: false when a stop came first.
    bool Begin() { return phase_.exchange(kChanging) != kAbandoned; }
    bool Requested() const { return requested_; }
    // The caller: true when the run is changing the folder and must be waited for.
    bool Request() {
        requested_ = true;
        return phase_.exchange(kAbandoned) == kChanging;
    }

private:
    static constexpr int kWaiting = 0, kChanging = 1, kAbandoned = 2;
    std::atomic<bool> requested_{false};
    std::atomic<int> phase_{kWaiting};
};

// Installs the payload into folder, in these phases:
//  1. locate the payload and log the run's start;
//  2. check a payload bound to the installer by its record, whole, after
//     checking is called, before anything is made (PayloadDamaged);
//  3. take the folder's lock, so that no two installers unpack into one folder
//     at once; another installer's run is logged and waited for (FolderNotLocked);
//  4. begin (a stop requested before now leaves the folder untouched);
//  5. secure the folder, settle the journal of a run that ended without
//     settling it, and refuse damaged bookkeeping or links in it (folder_guard.h);
//  6. list the entries and refuse a payload that does not fit on the volume;
//  7. begin the transaction: the folder made when missing, the journal opened;
//  8. unpack, logging every entry; the transaction backs up what each replaces;
//  9. commit (the install record written), or roll back a run that failed or
//     was stopped by stop, which leaves the folder as it was;
// 10. register a complete install before the lock goes (the uninstaller and
//     its entry in the list of programs; registration gets what failed, empty
//     when nothing did): the next installer into the folder finds it finished.
// The result line of the log is the caller's.
InstallResult RunInstall(unpack::Unpacker unpacker, const std::string& folder, std::string* registration,
                         unpack::FailureInfo* failure, const std::function<void()>& checking = {},
                         RunStop* stop = nullptr);

}  // namespace installer
