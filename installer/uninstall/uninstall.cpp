#include "installer/uninstall/uninstall.h"
#include "installer/engine/folder/guard.h"
#include "installer/engine/folder/lock.h"
#include "installer/engine/run_errors.h"
#include "installer/engine/bookkeeping/journal.h"
#include "installer/engine/log.h"
#include "installer/engine/bookkeeping/record.h"
#include "installer/engine/system/registration.h"
#include "installer/exit_codes.h"
#include "installer/product.h"
#include "installer/texts.h"
#include "installer/uninstall/uninstall_cleanup.h"
#include "installer/uninstall/uninstall_removal.h"
#include "services/shell/shell.h"
#include "services/ui/services.h"
#include "services/shell/wide.h"

namespace installer {

namespace {

struct Uninstall {
    bool silent = false;
    std::string folder;

    // A box with OK, only with a window.
    void Tell(const std::string& text, UINT icon) const {
        if (!silent)
            (void)MessageBoxW(nullptr, shell::Utf16(text).c_str(), shell::Utf16(product::kBoxTitle).c_str(), icon | MB_OK);
    }
    // The run's end when something stopped it: told, logged, failed.
    int Fail(const std::string& reason, const std::string& text) const {
        LogUninstallResult(reason);
        Tell(text, MB_ICONERROR);
        return exit_code::kFailed;
    }
};

// One line for each path left, as the box tells them; the log's also say what Windows answered.
std::string Lines(const std::vector<NotRemoved>& paths, bool forLog) {
    std::string lines;
    for (const NotRemoved& item : paths) {
        const std::string line = texts::kNotRemoved + item.path;
        lines += (lines.empty() ? "" : "\r\n") + (forLog ? WithSystemError(line, item.systemError) : line);
    }
    return lines;
}

// The record's items in the order of removal, or the reason there are none.
std::optional<std::vector<PlannedRemoval>> PlanFromRecord(const std::string& folder, std::string* reason) {
    const std::optional<std::vector<RecordedItem>> items = ReadInstallRecord(folder);
    std::optional<std::vector<PlannedRemoval>> plan = items ? PlanRemoval(folder, *items) : std::nullopt;
    if (!plan) *reason = (items || HasInstallRecord(folder) ? texts::kRecordDamaged : texts::kRecordMissing) + InstallDataFolder(folder);
    return plan;
}

int RemoveInstall(const Uninstall& run) {
    LogUninstallStart(run.folder);
    std::string reason;
    // Asked only when there is an install to remove; a run cut off is settled first, below.
    if (!HasJournal(run.folder) && !PlanFromRecord(run.folder, &reason))
        return run.Fail(reason, texts::kCannotUninstallHead + reason);
    if (!run.silent && MessageBoxW(nullptr, shell::Utf16(texts::kConfirmUninstall).c_str(),
                                   shell::Utf16(product::kBoxTitle).c_str(), MB_ICONQUESTION | MB_YESNO) != IDYES) {
        LogUninstallResult(texts::kAnsweredNo);
        return exit_code::kFailed;
    }
    const std::string program = run.folder + "\\" + product::kProgramFile;
    if (shell::ProgramRuns(program))
        return run.Fail(texts::kProgramRuns + program, texts::kCloseProgramFirst);
    // No installer changes the folder meanwhile; one that was cut off is put right first.
    FolderLock lock(run.folder);
    std::vector<std::string> untrusted;
    uint32_t refusal = 0;  // what Windows answered, for the log
    if (const FolderLock::Taken taken = lock.Take(LogWaiting, FolderLockWait()); taken != FolderLock::Taken::Held) {
        if (taken == FolderLock::Taken::Failed) refusal = GetLastError();
        reason = taken == FolderLock::Taken::Busy ? std::string(texts::kFolderBusy) : texts::kFolderNotLocked + run.folder;
    } else if (const RunFailure unready = PrepareInstallFolder(run.folder, &untrusted); unready.Failed()) {
        refusal = unready.systemError;
        reason = unready.kind == unpack::Failure::FileNotWritten ? texts::kJournalNotSettled + run.folder
                                                                  : InstallFailureReason(InstallResult::NotInstalled, unready);
    }
    for (const std::string& path : untrusted) LogUntrusted(path);
    std::optional<std::vector<PlannedRemoval>> plan =
        reason.empty() ? PlanFromRecord(run.folder, &reason) : std::nullopt;
    if (!plan) return run.Fail(WithSystemError(reason, refusal), texts::kCannotUninstallHead + reason);
    // A payload's own uninstall.exe was replaced by this program, which the copy removes at the end.
    const std::string self = run.folder + "\\" + product::kUninstallerFile;
    std::erase_if(*plan,
                  [&self](const PlannedRemoval& item) { return shell::EqualIgnoringCase(item.path, self); });
    const std::vector<std::string> shortcuts = ReadRecordedShortcuts(run.folder).value_or(std::vector<std::string>{});
    std::vector<NotRemoved> left = RemovePlanned(run.folder, *plan);
    for (NotRemoved& link : RemoveShortcutsTo(shortcuts, product::kShortcutName, program))
        left.push_back(std::move(link));
    // What is left can be tried again: the entry and the uninstaller stay for that.
    if (!left.empty())
        return run.Fail(Lines(left, true), texts::kUninstallIncompleteHead + Lines(left, false) + texts::kCloseUsersOfFiles);
    if (!RemoveRegistration(run.folder)) {
        const std::string reason = texts::kRegistryNotRemoved + std::string(product::kUninstallKey);
        return run.Fail(WithSystemError(reason, GetLastError()), texts::kUninstallIncompleteHead + reason);
    }
    if (!StartCleanup()) {
        const std::string reason = texts::kNotRemoved + run.folder + "\\" + product::kUninstallerFile;
        return run.Fail(reason, texts::kUninstallIncompleteHead + reason);
    }
    LogUninstallResult({});
    run.Tell(texts::kUninstalled, MB_ICONINFORMATION);
    return exit_code::kDone;
}

}  // namespace

int RunUninstaller(const std::vector<ui::FormTemplate>& forms) {
    const CommandLine commandLine = ParseCommandLine(shell::Utf8(GetCommandLineW()), true);
    if (!commandLine.cleanup.empty()) return FinishCleanup(commandLine.cleanup);
    if (commandLine.help || !commandLine.usageError.empty()) return ShowUsage(commandLine);
    if (commandLine.silent) ui::QuietFatalStops(exit_code::kFailed);
    // A log that cannot be opened is a usage error without a window, and left out with one.
    if (!commandLine.logPath.empty() && !OpenInstallLog(commandLine.logPath) && commandLine.silent)
        return exit_code::kUsage;
    ui::InitialiseServices(forms);  // OLE, for the shortcut
    return RemoveInstall(Uninstall{commandLine.silent, shell::OwnFolder()});
}

}  // namespace installer
