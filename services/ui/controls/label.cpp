/*
 * Paints a label window of its own class in layers: the form's picture decoded for the current
 * DPI, or else a gradient, then the plain fill over whatever they leave, and last the caption in
 * the label's font. The caption is the window's text and the percent value is atomic, so
 * SetCaption, Caption and SetValue reach a label through its handle. Proc finds the Label through
 * ControlOf and hands WM_PAINT to Paint. UseDpi drops the picture so that the next paint decodes
 * it again.
 */
#include "services/ui/controls/label.h"
#include "services/ui/controls/accessible.h"
#include <oleacc.h>
#include "services/shell/wide.h"
#include "services/ui/gradient.h"
#include "services/ui/scaled_picture.h"
#include "services/ui/state.h"

namespace ui {

static const wchar_t kLabelClass[] = L"TolvaneLabel";

HWND Label::Create(HWND parent, const RECT& box) {
    WNDCLASSW wc{};
    // The class is registered once per process, and later labels find it already there.
    if (!GetClassInfoW(Instance(), kLabelClass, &wc)) {
        wc.style = CS_HREDRAW | CS_VREDRAW;  // a change of width repaints the whole label
        wc.lpfnWndProc = &Label::Proc;
        wc.hInstance = Instance();
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
        wc.lpszClassName = kLabelClass;
        if (!RegisterClassW(&wc)) return nullptr;
    }
    const ControlTemplate& f = Form();
    hwnd_ = CreateWindowExW(0, kLabelClass, shell::Utf16(f.label.caption).c_str(), WS_CHILD | WS_CLIPSIBLINGS,
                            box.left, box.top, box.right - box.left, box.bottom - box.top, parent, nullptr, Instance(),
                            nullptr);
    if (!hwnd_) return nullptr;
    AttachControl(hwnd_, this);
    return hwnd_;
}

void Label::UseDpi(UINT dpi) {
    Control::UseDpi(dpi);
    font_ = ControlFont(Form().label.font, dpi);
    // The picture for the new DPI is decoded at the next paint.
    picture_.reset();
    pictureTried_ = false;
}

void Label::SetCaption(HWND label, const std::string& caption) {
    (void)SetWindowTextW(label, shell::Utf16(caption).c_str());
    (void)InvalidateRect(label, nullptr, FALSE);
    // The label's name is its caption: a screen reader that follows it reads the new one.
    TellNameChanged(label);
}

long Label::AccessibleRole() const {
    const long role = Control::AccessibleRole();
    return role != 0 ? role : ROLE_SYSTEM_STATICTEXT;
}

std::wstring Label::AccessibleValue() const {
    const int32_t percent = value_;
    // For example, 42 gives "42%", and the stored -1 gives an empty value.
    return percent < 0 ? std::wstring() : std::to_wstring(percent) + L"%";
}

void Label::SetValue(int32_t percent) {
    // Every negative percent is stored as -1, and screen readers are told of a change when the
    // stored value was not the argument.
    if (value_.exchange(percent < 0 ? -1 : percent) != percent && hwnd_) TellValueChanged(hwnd_);
}

std::string Label::Caption(HWND label) { return shell::Utf8(CaptionText(label)); }

std::wstring Label::CaptionText(HWND label) {
    // One more character than the text's length leaves room for the terminating null, and the
    // string is then cut to the count copied: "Go" gives a buffer of 3 and a result of 2.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(label)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(label, text.data(), static_cast<int>(text.size()))));
    return text;
}

LRESULT CALLBACK Label::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // This is null until AttachControl has run, and a paint before then draws nothing.
    auto* label = static_cast<Label*>(ControlOf(hwnd));
    switch (message) {
    case WM_ERASEBKGND:
        return 1;  // painting covers the whole client area
    case WM_GETOBJECT: {
        LRESULT answer = 0;
        if (AnswerGetObject(hwnd, wParam, lParam, &answer)) return answer;
        break;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        (void)GetClientRect(hwnd, &client);
        if (label) label->Paint(dc, client);
        EndPaint(hwnd, &ps);
        return 0;
    }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void Label::Paint(HDC dc, const RECT& client) {
    const LabelLook& look = Form().label;
    (void)IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    if (look.picture.resource && !pictureTried_) {
        pictureTried_ = true;  // a picture that cannot be decoded is not tried again
        picture_ = PictureForDpi(look.picture.resource, dpi_);
    }
    // SaveDC keeps the clip region so that RestoreDC can undo the exclusions below before the
    // caption is drawn over the picture or gradient.
    const int saved = SaveDC(dc);
    // A picture covers its own width and height from the top-left corner and the fill paints the
    // rest; a gradient covers the whole client area, leaving the fill nothing.
    if (picture_) {
        DrawPixels(dc, 0, 0, *picture_);
        (void)ExcludeClipRect(dc, 0, 0, picture_->width, picture_->height);
    } else if (look.gradient.size() >= 2) {
        PaintGradient(dc, client);
        (void)ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    }
    UniqueGdi<HBRUSH> fill(CreateSolidBrush(look.fillIsButtonFace ? GetSysColor(COLOR_BTNFACE) : look.fill));
    (void)FillRect(dc, &client, fill.get());
    (void)RestoreDC(dc, saved);

    const std::wstring caption = CaptionText(hwnd_);
    if (caption.empty()) return;
    RECT box = client;
    (void)SetBkMode(dc, TRANSPARENT);
    (void)SetTextColor(dc, look.text);
    // The caption is drawn as one line, left-aligned and centred vertically, over the painted
    // background.
    HGDIOBJ oldFont = SelectObject(dc, font_.Get());
    (void)DrawTextW(dc, caption.c_str(), -1, &box, DT_LEFT | DT_NOCLIP | DT_SINGLELINE | DT_VCENTER);
    (void)SelectObject(dc, oldFont);
}

// One block of pixels, not a brush per column: the bar is painted at every
// step of an install's progress.
void Label::PaintGradient(HDC dc, const RECT& client) {
    Pixels block;
    block.width = client.right - client.left;
    block.height = client.bottom - client.top;
    // An empty or inverted client area paints nothing.
    if (block.width <= 0 || block.height <= 0) return;
    // The block is stored row by row: the pixel at column x, row y sits at y * width + x.
    block.bgra.resize(static_cast<size_t>(block.width) * static_cast<size_t>(block.height));
    for (int x = 0; x < block.width; ++x) {
        const COLORREF colour = GradientColumn(Form().label.gradient, block.width, x);
        // COLORREF keeps red in its low byte while the pixel wants 0xAARRGGBB, so RGB(255, 0, 0)
        // becomes the opaque 0xFFFF0000.
        const uint32_t pixel = 0xFF000000u | static_cast<uint32_t>(GetRValue(colour)) << 16 |
                               static_cast<uint32_t>(GetGValue(colour)) << 8 | GetBValue(colour);
        for (int y = 0; y < block.height; ++y) block.bgra[static_cast<size_t>(y) * block.width + x] = pixel;
    }
    DrawPixels(dc, client.left, client.top, block);
}

}  // namespace ui
