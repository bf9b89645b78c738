#pragma once
// The steps of an install that the window's run and the install without a
// window share. Texts are in the ANSI code page; a step's failure comes back
// as the reason to report, empty when the step succeeded.
#include "installer/engine/install_record.h"
#include "services/unpack/entry_list.h"
#include "services/unpack/unpack.h"
#include <atomic>
#include <functional>
#include <string>
#include <vector>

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

// Unpacks the payload into the folder, made first when missing, while this
// thread holds the folder's lock, so that no two installers unpack into one
// folder at once. A payload bound to the installer by its record is checked
// whole first, after checking is called, before anything is made. Logs the
// run's start, a wait for another installer and every entry; the result line
// is the caller's. The unpack is one transaction: a run that fails, or is
// stopped by stop, leaves the folder as it was; one that completes leaves the
// install record of what it wrote. A run that ended without settling its
// journal is settled first, and a payload that does not fit is refused before
// anything is written. A complete install is registered before the lock goes
// (the uninstaller and its entry in the list of programs; registration gets
// what failed, empty when nothing did): the next installer into the folder
// finds it finished. Returns the unpacker's result (1, 0, -1),
// kPayloadDamaged or kFolderNotLocked.
int UnpackPayload(unpack::Unpacker unpacker, const std::string& folder, std::string* registration,
                  unpack::FailureInfo* failure, const std::function<void()>& checking = {}, RunStop* stop = nullptr);

// What the entries put into folder, as the install record lists it.
std::vector<RecordedItem> RecordOf(const std::vector<unpack::ListedEntry>& entries, const std::string& folder);

// The desktop shortcut named by shortcutName, to folder + "\" + programFile.
std::string WriteShortcut(const std::string& folder, const std::string& programFile);

// The step after a complete unpack and its registration: the desktop
// shortcut. What failed first, the shortcut or the registration before it;
// empty when nothing did.
std::string FinishInstall(const std::string& folder, const std::string& programFile, const std::string& registration);

// Starts folder + "\" + programFile with a normal window, from the own folder.
std::string StartInstalledProgram(const std::string& folder, const std::string& programFile);

}  // namespace installer
