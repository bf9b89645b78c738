/*
 * Holds the one process-wide services state and the lookups on it. These turn window indexes and
 * control addresses into records, check stored handles against live windows, and test for the UI
 * thread. They also keep the load-time snapshot of widths and visibility, and restore it when a
 * window ends.
 */
#include "services/ui/services.h"
#include "services/ui/state.h"

namespace ui {

ServicesState& State() {
    // A function-local static, built on the first call from any caller.
    static ServicesState state;
    return state;
}

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

bool OnUiThread() {
    const DWORD ui = State().uiThread;
    // uiThread is zero until start-up records it, so before then every thread counts as the UI
    // thread.
    return ui == 0 || ui == GetCurrentThreadId();
}

FormRecord& RecordOf(int window) {
    auto& records = State().records;
    // An index outside the records is a fatal stop, so a returned reference always names a record.
    if (window < 0 || static_cast<size_t>(window) >= records.size())
        FatalStop("程序没有编号为 " + std::to_string(window) + " 的窗口");
    return records[static_cast<size_t>(window)];
}

ControlRecord& RecordOf(ControlAddress address) {
    FormRecord& form = RecordOf(address.window);
    if (address.control < 0 || static_cast<size_t>(address.control) >= form.controls.size())
        FatalStop("窗口 " + form.controls[0].form->name + " 没有编号为 " + std::to_string(address.control) +
                  " 的组件");
    return form.controls[static_cast<size_t>(address.control)];
}

HWND LiveWindow(const ControlRecord& record) {
    HWND hwnd = record.live;
    // A stored handle whose window was already destroyed reads as no window.
    return hwnd && IsWindow(hwnd) ? hwnd : nullptr;
}

HWND LoadedHandle(int window) { return LiveWindow(RecordOf(window).controls[0]); }

bool AnyWindowLive() {
    for (const FormRecord& form : State().records)
        if (LiveWindow(form.controls[0])) return true;
    return false;
}

void TakeLoadTimeCopy(FormRecord& record) {
    // Entries match the controls by index.
    record.loadTimeCopy.clear();
    for (const ControlRecord& control : record.controls) record.loadTimeCopy.push_back({control.width, control.visible});
}

void RestoreLoadTimeCopy(FormRecord& record) {
    for (size_t i = 0; i < record.controls.size(); ++i) {
        ControlRecord& control = record.controls[i];
        control.live = nullptr;
        // A record that was never snapshotted only loses its live handles.
        if (i < record.loadTimeCopy.size()) {
            control.width = record.loadTimeCopy[i].width;
            control.visible = record.loadTimeCopy[i].visible;
        }
    }
    record.destroyPending = false;
}

}  // namespace ui
