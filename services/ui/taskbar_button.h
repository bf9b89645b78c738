#pragma once
// The message the shell sends a window once the window's taskbar button
// exists: only then can a program show anything on the button.
#include <windows.h>

namespace ui {

// The registered message; 0 when it cannot be registered.
UINT TaskbarButtonMessage();

// Lets the message through to the window when the program runs elevated above
// the shell, which would otherwise filter it out. Without the filter (before
// Windows 7) there is nothing to let through.
void AllowTaskbarButtonMessage(HWND window);

}  // namespace ui
