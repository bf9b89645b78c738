/*
 * Carries out the install's steps. UnpackPayload locates the payload and, when the record binds
 * it, checks it, takes the folder lock, honours a stop, settles a leftover journal and refuses a
 * payload that does not fit. It then unpacks inside an InstallTransaction that commits on success
 * and rolls back otherwise, registering the uninstaller only after success and while the lock is
 * still held. RecordOf turns listed entries into record items; the shortcut and program start
 * steps return a failure reason, empty on success.
 */
#include "installer/engine/install_steps.h"
#include "installer/engine/folder_lock.h"
#include "installer/engine/install_errors.h"
#include "installer/engine/install_log.h"
#include "installer/engine/payload_check.h"
#include "installer/engine/disk_space.h"
#include "installer/engine/install_journal.h"
#include "installer/engine/install_record.h"
#include "installer/engine/install_transaction.h"
#include "installer/engine/registration.h"
#include "installer/window/texts.h"
#include "services/shell/shell.h"
#include "services/unpack/ansi_chars.h"
#include "services/unpack/entry_list.h"

namespace installer {

int UnpackPayload(unpack::Unpacker unpacker, const std::string& folder, std::string* registration,
                  unpack::FailureInfo* failure, const std::function<void()>& checking, RunStop* stop) {
    *failure = {};
    const PayloadPlace place = LocatePayload();
    LogStart(place.path, folder);
    std::optional<CheckedPayload> checked;
    if (place.recorded) {
        if (checking) checking();
        checked = OpenCheckedPayload(place);
        if (!checked) {
            *failure = {unpack::Failure::None, place.path};
            // Nothing has been locked or written yet, so the failure is returned at once.
            return kPayloadDamaged;
        }
    }
    FolderLock lock(folder);
    if (!lock.Take(LogWaiting)) {
        *failure = {unpack::Failure::None, folder};
        return kFolderNotLocked;
    }
    // Begin comes only after the lock is held: a stop requested earlier returns here with the
    // folder untouched.
    if (stop && !stop->Begin()) {
        *failure = {unpack::Failure::Stopped, folder};
        return 0;
    }
    // A run killed or cut off leaves its journal: the folder is put right before anything else.
    if (!SettleJournal(folder)) {
        *failure = {unpack::Failure::FileNotWritten, InstallDataFolder(folder)};
        return 0;
    }
    // A checked payload is listed through its open range, so the listing reads the same bytes that
    // were checked.
    std::optional<std::vector<unpack::ListedEntry>> entries =
        checked ? unpack::ListEntries(checked->range, folder) : unpack::ListEntries(place.path, folder);
    if (entries) {
        // The space check needs the listing; an unlistable archive skips it.
        if (const std::optional<SpaceShortfall> space = FindSpaceShortfall(folder, *entries)) {
            *failure = {unpack::Failure::NoSpace, folder, space->needed, space->available};
            return 0;
        }
    }
    // An archive that cannot be listed is left to the unpack, which reports it.
    InstallTransaction transaction(folder, entries ? std::move(*entries) : std::vector<unpack::ListedEntry>{}, stop);
    // A Begin that fails without naming a failure kind lets the unpack go on.
    if (!transaction.Begin(failure) && failure->kind != unpack::Failure::None) return 0;
    unpacker.entryDone = LogEntry;
    // Every entry passes through the transaction before it is written, and its answer goes back to
    // the unpacker.
    unpacker.beforeEntry = [&transaction](uint32_t index, const unpack::EntryInfo& entry) {
        return transaction.BeforeEntry(index, entry);
    };
    int result = checked ? unpack::UnpackArchive(unpacker, checked->range, folder, failure)
                         : unpack::UnpackArchive(unpacker, place.path, folder, failure);
    // A failed commit counts as stopped when a stop was requested, else as a failure to write the
    // install data folder.
    if (result == 1 && !transaction.Commit()) {
        result = 0;
        *failure = stop && stop->Requested() ? unpack::FailureInfo{unpack::Failure::Stopped, folder}
                                 : unpack::FailureInfo{unpack::Failure::FileNotWritten, InstallDataFolder(folder)};
    }
    // Rolls back for 0, -1 and a failed commit alike, so the folder is left as it was.
    if (result != 1) transaction.RollBack();
    // Registered before lock is destroyed at return, so the next installer into the folder finds
    // the install finished.
    if (result == 1) *registration = RegisterUninstaller(folder, programFileName);
    return result;
}

std::vector<RecordedItem> RecordOf(const std::vector<unpack::ListedEntry>& entries, const std::string& folder) {
    // Skips the folder and its separator: folder "C:\App" (6) gives 7, so "C:\App\bin\x" becomes
    // "bin\x"; "C:\" already ends in one and gives 3.
    const std::size_t prefix = folder.size() + (unpack::EndsWithBackslash(folder) ? 0 : 1);
    std::vector<RecordedItem> items;
    items.reserve(entries.size());
    for (const unpack::ListedEntry& entry : entries) {
        std::string path = entry.path.substr(prefix);
        // Folder paths lose a trailing backslash to meet the record's rule of no trailing
        // separator.
        if (entry.folder && unpack::EndsWithBackslash(path)) path.pop_back();
        items.push_back({std::move(path), entry.folder, entry.folder ? 0 : entry.size});
    }
    return items;
}

std::string WriteShortcut(const std::string& folder, const std::string& programFile) {
    // An empty shortcutName means no shortcut is wanted, which is not a failure.
    if (shortcutName.empty()) return {};
    const std::string desktop = shell::SpecialFolder(3);  // ends in a backslash
    const std::string link = desktop + shortcutName + ".lnk";
    // An empty desktop path counts as a failure, with the reason built from the link path.
    if (desktop.empty() || !shell::CreateShortcut(link, folder + "\\" + programFile, std::string("Corvessa")))
        return ShortcutFailureReason(link);
    return {};
}

std::string FinishInstall(const std::string& folder, const std::string& programFile, const std::string& registration) {
    const std::string fault = WriteShortcut(folder, programFile);
    // A shortcut failure is reported in place of a registration failure.
    return fault.empty() ? registration : fault;
}

std::string StartInstalledProgram(const std::string& folder, const std::string& programFile) {
    // Without a program file nothing is started and no failure is reported.
    if (programFile.empty()) return {};
    const std::string program = folder + "\\" + programFile;
    return shell::StartProgram(program, false, 2) ? std::string() : ProgramStartFailureReason(program);
}

}  // namespace installer
