/*
 * Carries out the install steps shared by the window and the silent install. UnpackPayload logs
 * the start, checks a recorded payload, takes the folder's lock, makes the folder, and passes
 * either the checked range or the payload's path to the unpacker. The shortcut and start steps
 * return a failure reason, which is empty on success or when their name is empty.
 */
#include "installer/install_steps.h"
#include "installer/folder_lock.h"
#include "installer/install_errors.h"
#include "installer/install_log.h"
#include "installer/payload_check.h"
#include "installer/texts.h"
#include "services/shell/shell.h"

namespace installer {

int UnpackPayload(unpack::Unpacker unpacker, const std::string& folder, unpack::FailureInfo* failure,
                  const std::function<void()>& checking) {
    const PayloadPlace place = LocatePayload();
    LogStart(place.path, folder);
    std::optional<CheckedPayload> checked;
    if (place.recorded) {
        if (checking) checking();
        checked = OpenCheckedPayload(place);
        if (!checked) {
            *failure = {unpack::Failure::None, place.path};
            return kPayloadDamaged;
        }
    }
    FolderLock lock(folder);
    // LogWaiting is passed so that a wait for another installer is logged. When the lock cannot be
    // taken, the folder is reported as the path, with no failure kind.
    if (!lock.Take(LogWaiting)) {
        *failure = {unpack::Failure::None, folder};
        return kFolderNotLocked;
    }
    if (!shell::PathExists(folder)) (void)shell::CreateFolder(folder);
    // This replaces any entryDone the caller set, so that each unpacked entry reaches the log.
    unpacker.entryDone = LogEntry;
    return checked ? unpack::UnpackArchive(unpacker, checked->range, folder, failure)
                   : unpack::UnpackArchive(unpacker, place.path, folder, failure);
}

std::string WriteShortcut(const std::string& folder, const std::string& programFile) {
    if (shortcutName.empty()) return {};
    const std::string desktop = shell::SpecialFolder(3);  // ends in a backslash
    const std::string link = desktop + shortcutName + ".lnk";
    if (desktop.empty() || !shell::CreateShortcut(link, folder + "\\" + programFile, std::string("Corvessa")))
        return ShortcutFailureReason(link);
    return {};
}

std::string StartInstalledProgram(const std::string& folder, const std::string& programFile) {
    if (programFile.empty()) return {};
    const std::string program = folder + "\\" + programFile;
    return shell::StartProgram(program, false, 2) ? std::string() : ProgramStartFailureReason(program);
}

}  // namespace installer
