/*
 * Creates and runs a form's top-level window: a borderless popup sized and placed from control 0
 * at the window's DPI, holding one live control made by MakeControl for each other control record.
 * Proc ties the Win32 window to its FormWindow through GWLP_USERDATA from WM_NCCREATE on. Handle
 * forwards WM_COMMAND and WM_DRAWITEM to the control whose window sent them, lays everything out
 * again on a DPI change, and runs the close queries. WM_NCDESTROY restores the record's load-time
 * values and deletes the FormWindow itself.
 */
#include "services/ui/form_window.h"
#include "services/shell/dll_search.h"
#include "services/ui/controls/make_control.h"
#include "services/ui/layout.h"
#include "services/ui/state.h"
#include "services/ui/taskbar_button.h"

namespace ui {

static const wchar_t kFormClass[] = L"TolvaneForm";

FormWindow* FormWindow::Of(HWND hwnd) { return reinterpret_cast<FormWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

bool FormWindow::Create() {
    WNDCLASSW wc{};
    if (!GetClassInfoW(Instance(), kFormClass, &wc)) {
        wc.lpfnWndProc = &FormWindow::Proc;
        wc.hInstance = Instance();
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
        wc.lpszClassName = kFormClass;
        if (!RegisterClassW(&wc)) return false;
    }
    const ControlTemplate& form = record_.form->controls[0];
    // Positions outside 0 to 3 are clamped, so 7 becomes 3 (maximised) and -1 becomes 0.
    position_ = form.window.position < 0 ? 0 : form.window.position > 3 ? 3 : form.window.position;
    background_.reset(CreateSolidBrush(form.window.background));
    // Until the window exists its DPI is the system's, where a new window appears.
    dpi_ = SystemDpi();
    RECT place = Placement(dpi_);
    // Borderless: no caption, frame or system menu; minimisable from the program.
    const DWORD style = WS_POPUP | WS_CLIPCHILDREN | WS_MINIMIZEBOX;
    // this is passed as the creation parameter, and Proc stores it at WM_NCCREATE.
    hwnd_ = CreateWindowExW(0, kFormClass, L"", style, place.left, place.top, place.right - place.left,
                            place.bottom - place.top, nullptr, nullptr, Instance(), this);
    if (!hwnd_) return false;
    // The window can appear on a monitor whose DPI is not the system's; the place is then worked
    // out again for that DPI and the window is moved to it.
    if (WindowDpi(hwnd_) != dpi_) {
        dpi_ = WindowDpi(hwnd_);
        place = Placement(dpi_);
    }
    RECT outer;
    (void)GetWindowRect(hwnd_, &outer);
    if (outer.left != place.left || outer.top != place.top || outer.right != place.right ||
        outer.bottom != place.bottom)
        (void)SetWindowPos(hwnd_, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
    if (form.window.icon) {
        bigIcon_.reset(static_cast<HICON>(LoadImageW(Instance(), form.window.icon, IMAGE_ICON, 32, 32, 0)));
        smallIcon_.reset(static_cast<HICON>(LoadImageW(Instance(), form.window.icon, IMAGE_ICON, 16, 16, 0)));
        (void)SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
        (void)SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
    }
    record_.controls[0].live = hwnd_;
    AllowTaskbarButtonMessage(hwnd_);

    controls_.resize(record_.controls.size());
    // Index 0 is the window itself, so controls_[0] stays empty and each loop over the controls
    // starts at 1.
    for (size_t i = 1; i < record_.controls.size(); ++i) {
        const ControlTemplate& control = *record_.controls[i].form;
        controls_[i] = MakeControl({index_, static_cast<int>(i)}, control);
        // UseDpi comes before Create, because Create hands the control the font that UseDpi makes.
        controls_[i]->UseDpi(dpi_);
        // A live control's width is read from its window: the layout keeps its stored width in step.
        record_.controls[i].width = control.width;
        if (!controls_[i]->Create(hwnd_, ControlBox(control, control.width, dpi_)))
            FatalStop("无法创建组件 " + control.name);
        record_.controls[i].live = controls_[i]->Handle();
    }
    // Stacking runs only after every control exists, since each one is placed under the one before
    // it.
    StackControls();
    return true;
}

RECT FormWindow::Placement(UINT dpi) const {
    const ControlTemplate& form = record_.form->controls[0];
    const int width = Scaled(form.width, dpi), height = Scaled(form.height, dpi);
    int x = form.left, y = form.top;
    // Only the centred position ignores form.left and form.top, which are otherwise used unscaled;
    // a 1920-wide screen and a 600-wide window give x = 660.
    if (position_ == 1) {
        // Integer division truncates toward zero: -8, not -9, on a 600-wide screen.
        x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    }
    return {x, y, x + width, y + height};
}

void FormWindow::LayOut() {
    for (size_t i = 1; i < controls_.size(); ++i) {
        // Each control gets the current DPI again and is placed at its stored width, which can
        // differ from the form's width.
        controls_[i]->UseDpi(dpi_);
        controls_[i]->Place(ControlBox(*record_.controls[i].form, record_.controls[i].width, dpi_));
    }
}

// Moved to a monitor of another scale (or the scale changed): the place that
// the system suggests, everything laid out again and painted anew.
void FormWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
    // LayOut reads dpi_, so it is set first.
    dpi_ = dpi;
    (void)SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                       suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    LayOut();
    (void)RedrawWindow(hwnd_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// Controls overlap: the form lists them topmost first.
void FormWindow::StackControls() {
    HWND above = HWND_TOP;
    for (size_t i = 1; i < controls_.size(); ++i) {
        HWND hwnd = controls_[i]->Handle();
        (void)SetWindowPos(hwnd, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // Each control goes just under the one before it: with controls 1, 2 and 3, control 1 ends
        // on top and control 3 at the bottom.
        above = hwnd;
    }
}

void FormWindow::SetPosition(int position) {
    position_ = position < 0 ? 0 : position > 3 ? 3 : position;
    if (!IsWindowVisible(hwnd_)) return;  // kept for when Load window shows it
    switch (position_) {
    case 0: (void)ShowWindow(hwnd_, SW_SHOWNORMAL); break;
    case 1: Centre(); break;
    case 2: (void)ShowWindow(hwnd_, SW_MINIMIZE); break;
    case 3: Maximise(); break;
    }
}

// Positions 0 and 1 show the window where it already is, since Placement centred it at creation
// for position 1.
void FormWindow::ShowByPosition() {
    switch (position_) {
    case 3: Maximise(); break;
    case 2: (void)ShowWindow(hwnd_, SW_SHOWMINIMIZED); break;
    default: (void)ShowWindow(hwnd_, SW_SHOW); break;
    }
}

void FormWindow::Centre() {
    // A minimised or maximised window is restored first, so that its rectangle is its normal size.
    if (IsIconic(hwnd_) || IsZoomed(hwnd_)) (void)ShowWindow(hwnd_, SW_RESTORE);
    RECT r;
    (void)GetWindowRect(hwnd_, &r);
    const int x = (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
    if (x != r.left || y != r.top)
        (void)SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormWindow::Maximise() {
    if (IsIconic(hwnd_) || IsZoomed(hwnd_)) (void)ShowWindow(hwnd_, SW_RESTORE);
    (void)ShowWindow(hwnd_, SW_SHOWMAXIMIZED);
    RECT area{};
    HMODULE user = GetModuleHandleW(L"User32.dll");
    // Both functions are looked up at run time; when either is missing or the query fails, the
    // primary work area from SPI_GETWORKAREA is used instead.
    auto fromWindow = shell::FindFunction<decltype(MonitorFromWindow)>(user, "MonitorFromWindow");
    auto info = shell::FindFunction<decltype(GetMonitorInfoW)>(user, "GetMonitorInfoW");
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (fromWindow && info && info(fromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &monitor))
        area = monitor.rcWork;
    else
        (void)SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    (void)SetWindowPos(hwnd_, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                       SWP_NOZORDER);
    (void)ShowWindow(hwnd_, SW_SHOW);
}

LRESULT CALLBACK FormWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before WM_NCCREATE find no object and go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* window = static_cast<FormWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        window->hwnd_ = hwnd;
        (void)SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    FormWindow* window = Of(hwnd);
    return window ? window->Handle(message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}

// Handlers can destroy the window: after a reflected notification or a close
// query nothing of this object is touched.
LRESULT FormWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // A zero from TaskbarButtonMessage matches no message, not even WM_NULL.
    if (message != 0 && message == TaskbarButtonMessage()) {
        (void)RaiseEvent({index_, 0}, kTaskbarButton);
        return 0;
    }
    switch (message) {
    case WM_ERASEBKGND: {
        RECT client;
        (void)GetClientRect(hwnd_, &client);
        (void)FillRect(reinterpret_cast<HDC>(wParam), &client, background_.get());
        return 1;
    }
    case WM_COMMAND:
        // lParam is 0 for menu and accelerator commands, which reach no control.
        if (Control* control = lParam ? ControlOf(reinterpret_cast<HWND>(lParam)) : nullptr)
            control->OnCommand(HIWORD(wParam));
        return 0;
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (Control* control = ControlOf(item.hwndItem)) control->OnDrawItem(item);
        return TRUE;
    }
    case WM_DPICHANGED: OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
    case kCloseMessage: OnCloseMessage(); return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_DESTROY:
        // Each control's window is detached while it still exists; the empty controls_[0] is
        // skipped.
        for (auto& control : controls_)
            if (control) DetachControl(control->Handle());
        break;
    case WM_NCDESTROY: OnNcDestroy(); return 0;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void FormWindow::OnCloseMessage() {
    // Only a close message with destroyPending set destroys the window, and the exchange clears
    // the flag.
    if (!record_.destroyPending.exchange(false)) return;  // a second close message does nothing
    (void)DestroyWindow(hwnd_);
}

void FormWindow::OnClose() {
    // The handle is copied because a handler may destroy the window, and this object along with
    // it.
    const HWND hwnd = hwnd_;
    for (int query : {kQueryClose, kQueryUnload}) {
        const RaiseResult answer = RaiseEvent({index_, 0}, query);
        if (!IsWindow(hwnd)) return;
        // A handler that ran and returned 0 keeps the window open; when no handler ran, the next
        // query is asked, and after both the window is destroyed.
        if (answer.handlerRan && answer.value == 0) return;
    }
    (void)DestroyWindow(hwnd);
}

void FormWindow::OnNcDestroy() {
    (void)SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    RestoreLoadTimeCopy(record_);
    // The quit message is posted once no form window is live and the message loop has started.
    if (!AnyWindowLive() && State().loopStarted) PostQuitMessage(0);
    // The window's object ends with its window.
    std::unique_ptr<FormWindow> self(this);
}

}  // namespace ui
