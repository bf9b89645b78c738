/*
 * Makes an owner-drawn BUTTON window and replaces its procedure with Proc. Proc answers
 * accessibility queries, relays mouse messages to the tooltip and keeps the hot state, then hands
 * every message on to the BUTTON class's own procedure. The parent's WM_DRAWITEM reaches
 * OnDrawItem, which picks face and text colours by state and draws either the centred picture or
 * the centred caption. UseDpi remakes the font and picture for a DPI, and Place moves the
 * tooltip's area along with the button.
 */
#include "services/ui/controls/super_button.h"
#include "services/ui/controls/accessible.h"
#include "services/shell/wide.h"
#include "services/ui/scaled_picture.h"
#include "services/ui/state.h"
#include <commctrl.h>
#include <oleacc.h>

namespace ui {

// The BUTTON class's own procedure, which the subclass hands everything on to.
static WNDPROC ButtonClassProc() {
    // The procedure is looked up on the first call and kept for the rest of the process.
    static const WNDPROC proc = SystemClassProc(L"BUTTON");
    return proc;
}

HWND SuperButton::Create(HWND parent, const RECT& box) {
    const ControlTemplate& f = Form();
    const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | BS_OWNERDRAW | (f.tabStop ? WS_TABSTOP : 0);
    // The window text is what a screen reader calls the button; a picture button is called by its tip.
    // Drawing goes by the form's text alone, so a picture button still shows only its picture.
    const std::string& name = f.button.text.empty() ? f.button.tooltip : f.button.text;
    hwnd_ = CreateWindowExW(0, L"BUTTON", shell::Utf16(name).c_str(), style, box.left, box.top,
                            box.right - box.left, box.bottom - box.top, parent, nullptr, Instance(), nullptr);
    if (!hwnd_) return nullptr;
    AttachControl(hwnd_, this);
    (void)SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    (void)ButtonClassProc();
    (void)SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SuperButton::Proc));
    if (!f.button.tooltip.empty()) AttachTooltip();
    return hwnd_;
}

void SuperButton::UseDpi(UINT dpi) {
    Control::UseDpi(dpi);
    const ButtonLook& look = Form().button;
    // The old font lives until this method returns, which is after the button has been given the
    // new one.
    ControlFont previous = std::move(font_);
    font_ = ControlFont(look.font, dpi);
    if (hwnd_) (void)SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    picture_ = ButtonPicture(look.picture.resource ? PictureForDpi(look.picture.resource, dpi) : std::nullopt);
}

void SuperButton::Place(const RECT& box) {
    Control::Place(box);
    if (!tooltip_) return;
    // The tip shows wherever the button now lies.
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = hwnd_;
    // Tool id 1 is the one AttachTooltip adds, and its area becomes the resized client rectangle.
    tool.uId = 1;
    (void)GetClientRect(hwnd_, &tool.rect);
    (void)SendMessageW(tooltip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void SuperButton::AttachTooltip() {
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                               Instance(), nullptr);
    if (!tooltip_) return;
    tooltipText_ = shell::Utf16(Form().button.tooltip);
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = hwnd_;
    tool.uId = 1;
    (void)GetClientRect(hwnd_, &tool.rect);
    tool.hinst = Instance();
    // lpszText points into tooltipText_, which is kept for the button's life; the maximum width
    // set after the tool is added lets a long tip wrap at 400 pixels.
    tool.lpszText = tooltipText_.data();
    (void)SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    (void)SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 400);
    (void)SendMessageW(tooltip_, TTM_ACTIVATE, TRUE, 0);
}

void SuperButton::SetHot(bool hot) {
    // The button is repainted only when the state actually changes.
    if (hot_ == hot) return;
    hot_ = hot;
    (void)InvalidateRect(hwnd_, nullptr, FALSE);
}

void SuperButton::OnMouseMove(WPARAM keys) {
    POINT pointer;
    (void)GetCursorPos(&pointer);
    // The pointer must be over this very window and the calling thread must have an active window;
    // otherwise the button loses its hot state.
    if (WindowFromPoint(pointer) != hwnd_ || !GetActiveWindow()) {
        SetHot(false);
        return;
    }
    // A move with the left button held does not make a button hot.
    if (hot_ || (keys & MK_LBUTTON)) return;
    // TME_LEAVE asks for one WM_MOUSELEAVE, which Proc turns into SetHot(false); it is asked for
    // again each time the button turns hot.
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd_, 0};
    (void)TrackMouseEvent(&track);
    SetHot(true);
}

LRESULT CALLBACK SuperButton::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT answer = 0;
    if (message == WM_GETOBJECT && AnswerGetObject(hwnd, wParam, lParam, &answer)) return answer;
    auto* button = static_cast<SuperButton*>(ControlOf(hwnd));
    if (button) {
        // Every mouse message goes to the tooltip first, so that it can show and hide its tip.
        if (button->tooltip_ && message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
            MSG relayed{hwnd, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
            const DWORD position = GetMessagePos();
            // Screen coordinates are signed: a LOWORD of 0xFFF6 becomes -10 through short, as on a
            // monitor to the left of the primary one.
            relayed.pt = {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
            (void)SendMessageW(button->tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
        }
        switch (message) {
        case WM_MOUSEMOVE: button->OnMouseMove(wParam); break;
        case WM_MOUSELEAVE:
        case WM_KILLFOCUS:
        case WM_CANCELMODE: button->SetHot(false); break;
        }
    }
    // The click can end in the window's destruction: nothing of the button is
    // touched after this call.
    return CallWindowProcW(ButtonClassProc(), hwnd, message, wParam, lParam);
}

// Owner drawn, the button is still a push button; not every system's object for the class says so.
long SuperButton::AccessibleRole() const {
    const long role = Control::AccessibleRole();
    return role != 0 ? role : ROLE_SYSTEM_PUSHBUTTON;
}

void SuperButton::OnCommand(WORD code) {
    if (code == BN_CLICKED) (void)Raise(kClick);
}

void SuperButton::OnDrawItem(const DRAWITEMSTRUCT& item) {
    const ButtonLook& look = Form().button;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
    // Pressed or hot wins over focused, which wins over normal, and the text colour follows the
    // same order.
    const COLORREF face = pressed || hot_ ? look.faceHot : focused ? look.faceFocused : look.faceNormal;
    const COLORREF text = pressed || hot_ ? look.textHot : focused ? look.textFocused : look.textNormal;
    const RECT& box = item.rcItem;
    // A pressed button draws its content one pixel to the right and one pixel down.
    const int offset = pressed ? 1 : 0;

    UniqueGdi<HBRUSH> brush(CreateSolidBrush(face));
    (void)FillRect(item.hDC, &box, brush.get());

    if (look.text.empty()) {
        // For example, a 100-wide box and a 32-wide picture give x = 34, or 35 when pressed.
        const int x = (box.right - box.left - picture_.Width()) / 2 + offset;
        const int y = (box.bottom - box.top - picture_.Height()) / 2 + offset;
        picture_.Draw(item.hDC, box.left + x, box.top + y);
        return;
    }
    RECT area = box;
    (void)OffsetRect(&area, offset, offset);
    HGDIOBJ oldFont = SelectObject(item.hDC, font_.Get());
    const std::wstring caption = shell::Utf16(look.text);
    RECT measured = area;
    (void)DrawTextW(item.hDC, caption.c_str(), -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    const int dx = ((area.right - area.left) - (measured.right - measured.left)) / 2;
    const int dy = ((area.bottom - area.top) - (measured.bottom - measured.top)) / 2;
    RECT block{area.left + dx, area.top + dy, area.left + dx + (measured.right - measured.left),
               area.top + dy + (measured.bottom - measured.top)};
    (void)SetBkMode(item.hDC, TRANSPARENT);
    (void)SetTextColor(item.hDC, text);
    (void)DrawTextW(item.hDC, caption.c_str(), -1, &block, DT_CENTER | DT_WORDBREAK);
    (void)SelectObject(item.hDC, oldFont);
}

}  // namespace ui
