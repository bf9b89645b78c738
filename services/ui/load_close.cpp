// Loading a window from its form, and closing it.
#include "services/ui/form_window.h"
#include "services/ui/services.h"
#include "services/ui/state.h"

namespace ui {

void LoadWindow(int window) {
    FormRecord& record = RecordOf(window);
    // A window that is loaded and not waiting to close is only restored or brought forward. One
    // that is waiting to close is destroyed now, and a fresh one is built.
    if (HWND existing = LiveWindow(record.controls[0])) {
        if (!record.destroyPending) {
            if (IsIconic(existing))
                (void)ShowWindow(existing, SW_RESTORE);
            else
                (void)SetActiveWindow(existing);
            return;
        }
        record.destroyPending = false;
        (void)DestroyWindow(existing);
    }
    // Kept so that the focus can be given back after the load's own events have moved it.
    const HWND focus = GetFocus();
    ProcessEvents();
    // Events are held back while the window is built. The count is lowered again only if it is
    // still above zero, so it never goes negative.
    ++State().suppression;
    // Snapshots each control's width and visibility so that they can be reset when this window is
    // gone.
    TakeLoadTimeCopy(record);

    auto created = std::make_unique<FormWindow>(window, record);
    if (!created->Create()) FatalStop("无法创建窗口 " + record.form->controls[0].name);
    // From here the window owns its object, which ends at WM_NCDESTROY.
    const HWND hwnd = created.release()->Handle();

    // Controls are created hidden and shown here by their stored visibility; SW_SHOWNA does not
    // activate them.
    for (size_t i = 1; i < record.controls.size(); ++i)
        (void)ShowWindow(record.controls[i].live, record.controls[i].visible ? SW_SHOWNA : SW_HIDE);
    ProcessEvents();
    if (State().suppression > 0) --State().suppression;

    (void)RaiseEvent({window, 0}, kCreated);
    for (int notice : {kShownNotice, kActivatedNotice})
        if (IsWindow(hwnd)) (void)RaiseEvent({window, 0}, notice);
    if (IsWindow(hwnd) && record.controls[0].visible) FormWindow::Of(hwnd)->ShowByPosition();
    if (focus && IsWindow(focus)) (void)SetFocus(focus);
}

void CloseWindow(int window, bool atOnce) {
    FormRecord& record = RecordOf(window);
    const HWND hwnd = LiveWindow(record.controls[0]);
    if (!hwnd) FatalStop("关闭不存在的窗口 " + record.form->controls[0].name);
    // Set before the close runs, so that a Load window arriving before the posted close is handled
    // rebuilds the window instead of reusing it.
    record.destroyPending = true;
    if (atOnce)
        (void)SendMessageW(hwnd, kCloseMessage, 0, 0);
    else
        (void)PostMessageW(hwnd, kCloseMessage, 0, 0);
}

}  // namespace ui
