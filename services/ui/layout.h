#pragma once
// Where the form's controls lie at a DPI. The form gives every position and
// size at 96 DPI; the window and its controls take them times their DPI, here
// and nowhere else.
#include "services/ui/form.h"

namespace ui {

constexpr UINT kFormDpi = 96;

// A length of the form at this DPI, to the nearest pixel (halves away from zero).
int Scaled(int length, UINT dpi);
// A length at this DPI back in the form's units.
int Unscaled(int pixels, UINT dpi);
// The pixels of a box of the form at this DPI. Its edges are scaled, not its
// size, so that boxes that touch at 96 DPI touch at every DPI.
RECT ScaledBox(int left, int top, int width, int height, UINT dpi);
// A control's box in its window's client area, with this width in the form's units.
RECT ControlBox(const ControlTemplate& control, int width, UINT dpi);

// The DPI of a window, or where the system cannot tell one window's (before
// Windows 10), the system's.
UINT WindowDpi(HWND hwnd);
// The system's DPI: the one that the user signed in with.
UINT SystemDpi();

}  // namespace ui
