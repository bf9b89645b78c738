// The hold hook of tolvane-barwatch, loaded into the installer's UI thread
// (WH_GETMESSAGE). Each time that thread takes a message with the bar shown
// and the bar's width or the status caption changed since the last hold, the
// state is painted and put on the screen, the watcher is told (held event),
// and the thread waits for the watcher's go event (or 30 s). Only the UI
// thread changes what the window shows, so nothing shown changes while it
// waits. The hook runs between messages, never inside a change.
#include <windows.h>

#include "services/shell/handle.h"
#include "tests/programs/barwatch/installer_controls.h"

namespace {

barwatch::State lastHeld;

void HoldIfChanged() {
    const barwatch::Controls controls = barwatch::FindControls();
    if (!controls.window) return;
    const barwatch::State now = barwatch::ReadState(controls);
    if (!now.visible || now == lastHeld) return;
    lastHeld = now;
    const UniqueKernelHandle held(OpenEventA(EVENT_MODIFY_STATE, FALSE, barwatch::kHeldEvent));
    const UniqueKernelHandle go(OpenEventA(SYNCHRONIZE, FALSE, barwatch::kGoEvent));
    if (!held || !go) return;  // the watcher has gone
    (void)RedrawWindow(controls.window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    // A wait, however short, hands what was painted to the screen.
    (void)MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, 0);
    (void)SetEvent(held.get());
    (void)WaitForSingleObject(go.get(), 30000);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK OnGetMessage(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) HoldIfChanged();
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
