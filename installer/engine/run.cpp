#include "installer/engine/run.h"
#include "installer/engine/folder/guard.h"
#include "installer/engine/folder/lock.h"
#include "installer/engine/hold_point.h"
#include "installer/engine/run_errors.h"
#include "installer/engine/log.h"
#include "installer/engine/payload/check.h"
#include "installer/engine/folder/disk_space.h"
#include "installer/engine/bookkeeping/journal.h"
#include "installer/engine/bookkeeping/record.h"
#include "installer/engine/transaction.h"
#include "installer/engine/system/carried_uninstaller.h"
#include "installer/engine/system/registration.h"
#include "installer/product.h"
#include "services/unpack/entry_list.h"

namespace installer {

namespace {

bool IsPayloadFault(unpack::Failure kind) {
    return kind == unpack::Failure::NotAnArchive || kind == unpack::Failure::EntryUnreadable ||
           kind == unpack::Failure::DataCorrupt;
}

}  // namespace

InstallResult RunInstall(unpack::Unpacker unpacker, const std::string& folder, std::string* registration,
                         RunFailure* failure, const std::function<void()>& checking, RunStop* stop,
                         const std::function<void()>& installed) {
    *failure = {};
    const PayloadPlace place = LocatePayload();
    LogStart(place.path, folder);
    std::optional<CheckedPayload> checked;
    if (place.recorded) {
        if (checking) checking();
        checked = OpenCheckedPayload(place);
        // A carried uninstaller is part of the download too: a damaged one stops the run before any write.
        if (!checked || ReadCarriedUninstaller().state == CarriedUninstaller::State::Damaged) {
            *failure = UnpackFailure(unpack::Failure::None, place.path);
            return InstallResult::PayloadDamaged;
        }
    }
    FolderLock lock(folder);
    if (const FolderLock::Taken taken = lock.Take(LogWaiting, FolderLockWait()); taken != FolderLock::Taken::Held) {
        const uint32_t refusal = taken == FolderLock::Taken::Failed ? GetLastError() : 0;
        *failure = UnpackFailure(unpack::Failure::None, folder);
        failure->systemError = refusal;
        return taken == FolderLock::Taken::Busy ? InstallResult::FolderBusy : InstallResult::FolderNotLocked;
    }
    if (stop && !stop->Begin()) {
        *failure = UnpackFailure(unpack::Failure::Stopped, folder);
        return InstallResult::NotInstalled;
    }
    // The folder is secured, and a run killed or cut off (which leaves its journal) put right, before
    // anything else in it is read.
    std::vector<std::string> untrusted;
    RunFailure unready = PrepareInstallFolder(folder, &untrusted);
    for (const std::string& path : untrusted) LogUntrusted(path);
    if (unready.Failed()) {
        *failure = std::move(unready);
        return InstallResult::NotInstalled;
    }
    std::optional<std::vector<unpack::ListedEntry>> entries =
        checked ? unpack::ListEntries(checked->range, folder) : unpack::ListEntries(place.path, folder);
    if (entries) {
        if (const std::optional<SpaceShortfall> space = FindSpaceShortfall(folder, *entries)) {
            *failure = UnpackFailure(unpack::Failure::NoSpace, folder);
            failure->needed = space->needed;
            failure->available = space->available;
            return InstallResult::NotInstalled;
        }
    }
    // An archive that cannot be listed is left to the unpack, which reports it.
    InstallTransaction transaction(folder, entries ? std::move(*entries) : std::vector<unpack::ListedEntry>{}, stop);
    if (!transaction.Begin(failure) && failure->Failed()) return InstallResult::NotInstalled;
    unpacker.entryDone = LogEntry;
    unpacker.beforeEntry = [&transaction](uint32_t index, const unpack::EntryInfo& entry) {
        return transaction.BeforeEntry(index, entry);
    };
    auto result = static_cast<InstallResult>(checked ? unpack::UnpackArchive(unpacker, checked->range, folder, failure)
                                                     : unpack::UnpackArchive(unpacker, place.path, folder, failure));
    if (failure->kind == unpack::Failure::Refused) failure->own = transaction.Refusal();
    if (result == InstallResult::Installed && !transaction.Commit()) {
        result = InstallResult::NotInstalled;
        *failure = stop && stop->Requested() ? UnpackFailure(unpack::Failure::Stopped, folder)
                                             : UnpackFailure(unpack::Failure::FileNotWritten, InstallDataFolder(folder));
    }
    if (result != InstallResult::Installed) {
        transaction.RollBack();
        // A bound payload that matches its record yet cannot be read (a solid stream or index that breaks
        // its rules) is as useless as a changed one: the same answer, now that the folder is as it was.
        if (checked && IsPayloadFault(failure->kind)) {
            *failure = UnpackFailure(unpack::Failure::None, place.path);
            return InstallResult::PayloadDamaged;
        }
        return result;
    }
    *registration = RegisterUninstaller(folder, product::kProgramFile);
    // The program starts before the backups go, and the lock is held until they have: no other run
    // into the folder meets them half deleted.
    if (installed) installed();
    HoldAt(HoldPoint::BeforeBackupsGo);
    transaction.RemoveBackups();
    return result;
}

}  // namespace installer
