#include "services/ui/controls/control.h"
#include "services/ui/controls/archive_unpacker.h"
#include "services/ui/controls/drive_selector.h"
#include "services/ui/controls/label.h"
#include "services/ui/controls/super_button.h"
#include "services/shell/wide.h"

namespace ui {

// The control object rides in a window property, so that the system classes
// (BUTTON, COMBOBOX) keep their own window data to themselves.
static const wchar_t kControlProperty[] = L"TolvaneControl";

Control* ControlOf(HWND hwnd) { return static_cast<Control*>(GetPropW(hwnd, kControlProperty)); }

void AttachControl(HWND hwnd, Control* control) { (void)SetPropW(hwnd, kControlProperty, control); }

void DetachControl(HWND hwnd) { (void)RemovePropW(hwnd, kControlProperty); }

WNDPROC SystemClassProc(const wchar_t* className) {
    WNDCLASSW wc{};
    (void)GetClassInfoW(nullptr, className, &wc);
    return wc.lpfnWndProc;
}

std::wstring Control::AccessibleName() const { return shell::Utf16(Form().accessible.name); }

void Control::Place(const RECT& box) {
    (void)SetWindowPos(hwnd_, nullptr, box.left, box.top, box.right - box.left, box.bottom - box.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

std::unique_ptr<Control> MakeControl(ControlAddress address, const ControlTemplate& form) {
    switch (form.kind) {
    case Kind::Label: return std::make_unique<Label>(address, form);
    case Kind::DriveSelector: return std::make_unique<DriveSelector>(address, form);
    case Kind::SuperButton: return std::make_unique<SuperButton>(address, form);
    case Kind::ArchiveUnpacker: return std::make_unique<ArchiveUnpacker>(address, form);
    case Kind::Window: break;
    }
    FatalStop("窗口模板中有无法创建的组件: " + form.name);
}

}  // namespace ui
