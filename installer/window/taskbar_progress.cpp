#include "installer/window/taskbar_progress.h"

#include <shobjidl.h>

#include "installer/window/form.h"
#include "installer/window/handlers.h"
#include "services/shell/com_ptr.h"
#include "services/ui/services.h"

namespace installer {

namespace {

struct Taskbar {
    ComPtr<ITaskbarList3> list;
    HWND window = nullptr;
    TaskbarProgress shown = TaskbarProgress::None;
    int32_t percent = 0;
};

Taskbar& TheTaskbar() {
    static Taskbar taskbar;
    return taskbar;
}

// An exit routine: the interface goes before COM does.
void ReleaseTaskbar() { TheTaskbar().list.Reset(); }

TBPFLAG FlagOf(TaskbarProgress progress) {
    switch (progress) {
    case TaskbarProgress::Checking: return TBPF_INDETERMINATE;
    case TaskbarProgress::Unpacking: return TBPF_NORMAL;
    case TaskbarProgress::Error: return TBPF_ERROR;
    case TaskbarProgress::None: break;
    }
    return TBPF_NOPROGRESS;
}

// What is shown, to the button: the state when it is new, the percent while unpacking.
void Send(const Taskbar& taskbar, bool newState) {
    if (newState) (void)taskbar.list->SetProgressState(taskbar.window, FlagOf(taskbar.shown));
    if (taskbar.shown == TaskbarProgress::Unpacking)
        (void)taskbar.list->SetProgressValue(taskbar.window, static_cast<ULONGLONG>(taskbar.percent), 100);
}

}  // namespace

std::optional<int32_t> OnTaskbarButton(const ui::EventArgs&) {
    Taskbar& taskbar = TheTaskbar();
    // The shell sends it again when it restarts: the interface made then is the one to use.
    taskbar.list.Reset();
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                taskbar.list.Out())) ||
        FAILED(taskbar.list->HrInit())) {
        taskbar.list.Reset();
        return std::nullopt;
    }
    taskbar.window = ui::LoadedHandle(kInstallerWindow);
    ui::RegisterExitRoutine(ReleaseTaskbar);
    // A run under way: what it shows now.
    if (taskbar.shown != TaskbarProgress::None) Send(taskbar, true);
    return std::nullopt;
}

void ShowOnTaskbar(TaskbarProgress progress, int32_t percent) {
    Taskbar& taskbar = TheTaskbar();
    if (progress != TaskbarProgress::Unpacking) percent = 0;
    if (progress == taskbar.shown && percent == taskbar.percent) return;
    const bool newState = progress != taskbar.shown;
    taskbar.shown = progress;
    taskbar.percent = percent;
    if (taskbar.list) Send(taskbar, newState);
}

}  // namespace installer
