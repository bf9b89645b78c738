#include "services/ui/controls/control.h"

namespace ui {

// The control object rides in a window property, so that the system classes
// (BUTTON, COMBOBOX) keep their own window data to themselves.
static const wchar_t kControlProperty[] = L"TolvaneControl";

Control* ControlOf(HWND hwnd) { return static_cast<Control*>(GetPropW(hwnd, kControlProperty)); }

void AttachControl(HWND hwnd, Control* control) { (void)SetPropW(hwnd, kControlProperty, control); }

void DetachControl(HWND hwnd) { (void)RemovePropW(hwnd, kControlProperty); }

void Control::Place(const RECT& box) {
    (void)SetWindowPos(hwnd_, nullptr, box.left, box.top, box.right - box.left, box.bottom - box.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace ui
