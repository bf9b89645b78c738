// The install run: unpack the payload on the unpacking thread while the UI
// thread keeps the window alive, then start the program, write the desktop
// shortcut and close, while the unpacking thread deletes the files the run
// replaced; or, when unpacking fails, say so and return to idle.
#include "installer/window/form.h"
#include "installer/window/handlers.h"
#include "installer/engine/run_errors.h"
#include "installer/engine/log.h"
#include "installer/engine/finish_steps.h"
#include "installer/engine/run.h"
#include "installer/product.h"
#include "installer/texts.h"
#include "installer/window/installer_window.h"
#include "installer/window/progress_view.h"
#include "installer/window/taskbar_progress.h"
#include "installer/window/window_gate.h"
#include "services/shell/handle.h"
#include "services/shell/shell.h"
#include "services/shell/wide.h"
#include "services/ui/controls/archive_unpacker.h"
#include "services/unpack/current_entry.h"
#include "services/ui/services.h"
#include <atomic>
#include <memory>
#include "services/shell/wide.h"

namespace installer {

namespace {

// One run's own copies: a drive change during the run changes none of them.
struct InstallRun {
    std::string folder;
    std::string programFile;
    std::atomic<InstallResult> result{InstallResult::NotInstalled};
    RunFailure failure;  // written before result, read after done
    std::string registration;     // likewise
    std::atomic<bool> ended{false};
    RunStop stop;         // the window closed: the run stops after its entry and is undone
    bool closed = false;  // UI thread: a close came during the run
    bool waitForJob = false;  // UI thread: the close came once the run was changing the folder
    UniqueKernelHandle done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

// The run under way; a second click during a run is ignored.
std::shared_ptr<InstallRun> running;
// A complete run whose unpacking thread still deletes the files it replaced: the program waits for it
// before it ends.
std::shared_ptr<InstallRun> finishing;

// Ends the run for the UI thread, which then goes on (the result, the registration and the failure are
// set); complete: the program starts and the window closes.
void EndRun(InstallRun& run, bool complete) {
    if (complete) {
        ShowProgressNow();  // the last report is on the screen before the program starts
        (void)StartInstalledProgram(run.folder, run.programFile);
    }
    // Ended before this thread closes the window: the UI thread must not take the window's going for a
    // close during the run.
    run.ended = true;
    if (complete)
        if (WindowWrites writes{}) ui::CloseWindow(kInstallerWindow);
}

DWORD WINAPI UnpackJob(void* parameter) {
    const std::shared_ptr<InstallRun> run = *std::unique_ptr<std::shared_ptr<InstallRun>>(
        static_cast<std::shared_ptr<InstallRun>*>(parameter));
    RunFailure failure;
    std::string registration;
    // Decided in the run's commit: a close after that lets the run finish. The user waits for no more
    // than the program's start and the window's close: the run deletes its backups after them.
    const auto installed = [&] {
        run->registration = registration;
        run->result = InstallResult::Installed;
        EndRun(*run, true);
    };
    // The check's label is on the screen before the check starts, the bar empty.
    const InstallResult result = RunInstall(
        ui::UnpackerOf(At(ZIP压缩1)), run->folder, &registration, &failure,
        [] { ShowProgressNow(texts::kChecking, 0, std::nullopt); }, &run->stop, installed);
    if (result != InstallResult::Installed) {
        run->failure = failure;
        run->registration = registration;
        run->result = result;
        EndRun(*run, false);
    }
    (void)SetEvent(run->done.get());
    return 0;
}

// Waits, taking the window's messages, until the job has ended or the window
// is gone. Blocks between messages instead of spinning.
void InstallWait(const InstallRun& run) {
    HANDLE done = run.done.get();
    for (;;) {
        ui::ProcessEvents();
        if (run.ended || !ui::LoadedHandle(kInstallerWindow)) return;
        (void)MsgWaitForMultipleObjectsEx(1, &done, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

// Back to idle after a failed run: the bar goes, the install folder is shown.
// The unpacker's last report drew the bar at full width, which must not stand
// behind the box as if the install had succeeded: it is gone from the screen
// before the box appears.
void ReportFailure(const InstallRun& run) {
    ui::WriteInt(At(标签_进度条), ui::Property::Visible, 0);
    (void)UpdateWindow(ui::LoadedHandle(kInstallerWindow));
    ShowOnTaskbar(TaskbarProgress::Error);
    (void)MessageBoxW(ui::LoadedHandle(kInstallerWindow),
                      shell::Utf16(InstallErrorText(run.result, run.failure)).c_str(),
                      shell::Utf16(product::kBoxTitle).c_str(), MB_ICONERROR | MB_OK);
    if (!ui::LoadedHandle(kInstallerWindow)) return;
    ui::WriteText(At(标签_加载文件), ui::Property::Caption, installFolder);
}

// UI thread: the run stops, unless it has decided that it is complete.
void Stop(InstallRun& run) {
    if (run.closed) return;
    run.closed = true;
    run.waitForJob = run.stop.Request();
}

}  // namespace

void StopInstallRun() {
    if (running) Stop(*running);
}

void AwaitInstallRun() {
    if (finishing) (void)WaitForSingleObject(finishing->done.get(), INFINITE);
    finishing.reset();
}

std::optional<int32_t> OnInstall(const ui::EventArgs&) {
    if (running) return std::nullopt;
    ui::WriteInt(At(标签_进度条), ui::Property::Width, 0);
    ui::WriteInt(At(标签_进度条), ui::Property::Visible, 1);

    auto run = std::make_shared<InstallRun>();
    run->folder = installFolder;
    run->programFile = product::kProgramFile;
    running = run;
    auto parameter = std::make_unique<std::shared_ptr<InstallRun>>(run);
    BeginProgressView();
    if (shell::StartThread(UnpackJob, parameter.get()))
        (void)parameter.release();  // the job owns it now
    else
        run->ended = true;  // reported as a failed run

    InstallWait(*run);
    EndProgressView();
    // The window is gone, also without a close: the same as a close. A run that changes the folder is
    // stopped and undone before the program ends; one that has decided that it is complete finishes.
    if (!run->ended) Stop(*run);
    if (run->waitForJob) (void)WaitForSingleObject(run->done.get(), INFINITE);
    if (run->result == InstallResult::Installed) {
        LogResult(FinishInstall(run->folder, run->programFile, run->registration));
        finishing = run;
    } else if (run->closed) {
        LogInterrupted();
    } else {
        LogResult(InstallFailureReason(run->result, run->failure));
        if (ui::LoadedHandle(kInstallerWindow)) ReportFailure(*run);  // a closed window wants no error box
    }
    ShowOnTaskbar(TaskbarProgress::None);
    running.reset();
    return std::nullopt;
}

std::optional<int32_t> OnProgress(const ui::EventArgs& args) {
    const int32_t percent = args.value[0];
    HandProgress(unpack::CurrentEntry(), static_cast<int32_t>(percent / 100.0 * 615), percent);
    return std::nullopt;
}

}  // namespace installer
