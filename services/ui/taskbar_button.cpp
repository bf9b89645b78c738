/*
 * Registers the taskbar-button message and lets it through the window's message filter when the
 * system offers that filter.
 */
#include "services/ui/taskbar_button.h"
#include "services/shell/dll_search.h"

namespace ui {

UINT TaskbarButtonMessage() {
    // Registered on the first call only; later calls return the same value, 0 included.
    static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
    return message;
}

void AllowTaskbarButtonMessage(HWND window) {
    const UINT message = TaskbarButtonMessage();
    if (message == 0) return;
    auto allow = shell::FindFunction<decltype(ChangeWindowMessageFilterEx)>(GetModuleHandleW(L"user32.dll"),
                                                                            "ChangeWindowMessageFilterEx");
    if (allow) (void)allow(window, message, MSGFLT_ALLOW, nullptr);
}

}  // namespace ui
