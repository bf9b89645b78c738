/*
 * Converts lengths between the form's 96-DPI units and pixels at a window's DPI, and finds that
 * DPI. The per-window query is looked up at run time and falls back to the system DPI, so every
 * caller gets a usable value.
 */
#include "services/ui/layout.h"
#include "services/shell/dll_search.h"

namespace ui {

// MulDiv rounds to the nearest pixel; for example, 10 units at 144 DPI are 10 * 144 / 96 = 15
// pixels.
int Scaled(int length, UINT dpi) { return MulDiv(length, static_cast<int>(dpi), static_cast<int>(kFormDpi)); }

int Unscaled(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(kFormDpi), static_cast<int>(dpi)); }

RECT ScaledBox(int left, int top, int width, int height, UINT dpi) {
    return {Scaled(left, dpi), Scaled(top, dpi), Scaled(left + width, dpi), Scaled(top + height, dpi)};
}

RECT ControlBox(const ControlTemplate& control, int width, UINT dpi) {
    return ScaledBox(control.left, control.top, width, control.height, dpi);
}

UINT SystemDpi() {
    const HDC screen = GetDC(nullptr);
    // A screen DC that cannot be had, or a zero reading, gives kFormDpi.
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) (void)ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kFormDpi;
}

UINT WindowDpi(HWND hwnd) {
    // Windows 7 and 8 lack it: the program must still start there.
    typedef UINT(WINAPI DpiForWindow)(HWND);
    // The lookup runs once, on the first call, and its result is kept for every later call.
    static DpiForWindow* const forWindow =
        shell::FindFunction<DpiForWindow>(GetModuleHandleW(L"User32.dll"), "GetDpiForWindow");
    const UINT dpi = forWindow ? forWindow(hwnd) : 0;
    // A zero answer also falls back to the system DPI.
    return dpi ? dpi : SystemDpi();
}

}  // namespace ui
