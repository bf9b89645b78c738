/*
 * Turns how an install run ended into the words the error box and the log show.
 * InstallFailureReason picks one line: a lock or payload result decides it outright, then the
 * installer's own failure, then the unpacker's failure kind. InstallErrorText puts a heading and
 * advice around that line. WithSystemError adds a system error's code and text, and the log line,
 * the shortcut reason and the program start reason all go through it.
 */
#include "installer/engine/run_errors.h"
#include "installer/texts.h"
#include "services/shell/shell.h"
#include <cstdio>

namespace installer {

namespace {
// Needed space is rounded up and free space down, so that a shortfall never reads as enough.
uint64_t InMegabytes(uint64_t bytes, bool up) {
    // 1 << 20 is 1,048,576 bytes.
    constexpr uint64_t kMegabyte = 1 << 20;
    // For example, 1,572,864 bytes gives 2 when needed (rounded up) and 1 when free (rounded
    // down).
    return bytes / kMegabyte + (up && bytes % kMegabyte ? 1 : 0);
}
}  // namespace

std::string InstallFailureReason(InstallResult result, const RunFailure& failure) {
    // These three results carry their own meaning, so they are checked before the failure. For
    // FolderNotLocked, the failure's path is the folder.
    if (result == InstallResult::FolderNotLocked) return texts::kFolderNotLocked + failure.path;
    if (result == InstallResult::PayloadDamaged) return texts::kPayloadDamaged;
    if (result == InstallResult::FolderBusy) return texts::kFolderBusy;
    // The installer's own failure, when set, goes before the unpacker's kind, which then says
    // nothing.
    switch (failure.own) {
    case InstallerFailure::FolderNotSecured: return texts::kFolderNotSecured + failure.path;
    case InstallerFailure::BookkeepingDamaged: return texts::kBookkeepingDamaged + failure.path;
    case InstallerFailure::LinkInFolder: return texts::kLinkInFolder + failure.path;
    case InstallerFailure::None: break;
    }
    std::string reason;
    // NoPayload always reads as a missing archive, whatever kind the failure holds.
    switch (result == InstallResult::NoPayload ? unpack::Failure::ArchiveMissing : failure.kind) {
    case unpack::Failure::ArchiveMissing: reason = texts::kPayloadMissing + failure.path; break;
    case unpack::Failure::FolderNotMade: reason = texts::kFolderNotMade + failure.path; break;
    case unpack::Failure::NotAnArchive:
    // A file that is no archive and an entry that cannot be read get the same text, with the path.
    case unpack::Failure::EntryUnreadable: reason = texts::kArchiveDamaged + failure.path; break;
    case unpack::Failure::UnsafeName: reason = texts::kUnsafeName + failure.path; break;
    case unpack::Failure::FileNotWritten: reason = texts::kFileNotWritten + failure.path; break;
    case unpack::Failure::FileInUse: reason = texts::kFileInUse + failure.path; break;
    case unpack::Failure::DataCorrupt: reason = texts::kDataCorrupt + failure.path; break;
    // Running out of memory names no path.
    case unpack::Failure::NoMemory: reason = texts::kNoMemory; break;
    case unpack::Failure::NoSpace:
        reason = texts::kNoSpaceNeeded + std::to_string(InMegabytes(failure.needed, true)) + texts::kNoSpaceAvailable +
                 std::to_string(InMegabytes(failure.available, false)) + texts::kNoSpaceEnd;
        break;
    case unpack::Failure::Stopped: reason = texts::kCancelled; break;
    // Refused: only with the installer's own reason, above.
    case unpack::Failure::Refused:
    // No unpack failure at all means the unpack never began.
    case unpack::Failure::None: reason = texts::kUnpackNotStarted; break;
    }
    return reason;
}

std::string InstallErrorText(InstallResult result, const RunFailure& failure) {
    // Neither another drive nor another try helps: only another download.
    if (result == InstallResult::PayloadDamaged) return texts::kPayloadDamaged;
    // The reason says what to do.
    if (result == InstallResult::FolderBusy) return texts::kInstallFailedHead + std::string(texts::kFolderBusy);
    // A reinstall while the program runs: another drive would not help.
    const bool inUse = result == InstallResult::NotInstalled && failure.kind == unpack::Failure::FileInUse;
    // The reason, then a blank line, then the advice.
    return texts::kInstallFailedHead + InstallFailureReason(result, failure) + "\n\n" +
           (inUse ? texts::kAdviceProgramRuns : texts::kAdviceRetry);
}

std::string WithSystemError(const std::string& reason, uint32_t systemError) {
    // Zero stands for no system error, so the reason comes back unchanged.
    if (systemError == 0) return reason;
    // An HRESULT reads as one; a Win32 error as its number.
    char code[16];
    (void)std::snprintf(code, sizeof code, systemError > 0xFFFF ? "0x%08X" : "%u", static_cast<unsigned>(systemError));
    // When the system gives no text for the code, the code alone stands between the open and close
    // texts.
    const std::string text = shell::SystemErrorText(systemError);
    return reason + texts::kLogSystemErrorOpen + code + (text.empty() ? "" : texts::kLogSystemErrorText + text) +
           texts::kLogSystemErrorClose;
}

std::string InstallFailureLogLine(InstallResult result, const RunFailure& failure) {
    return WithSystemError(InstallFailureReason(result, failure), failure.systemError);
}

std::string ShortcutFailureReason(const std::string& linkPath, uint32_t systemError) {
    return WithSystemError(texts::kShortcutNotMade + linkPath, systemError);
}

std::string ProgramStartFailureReason(const std::string& program, uint32_t systemError) {
    return WithSystemError(texts::kProgramNotStarted + program, systemError);
}

}  // namespace installer
