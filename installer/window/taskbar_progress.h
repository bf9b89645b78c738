#pragma once
// The install run's progress on the window's taskbar button. UI thread only.
// The shell makes the button after the window; until it says so, and when the
// taskbar interface cannot be made (an older Windows, no shell), nothing is
// shown, and nothing is missed: the button shows only the newest state.
#include <cstdint>

namespace installer {

enum class TaskbarProgress { None, Checking, Unpacking, Error };

// Shows the state on the button; percent (0..100) only while unpacking. A
// state and percent already shown are not sent again.
void ShowOnTaskbar(TaskbarProgress progress, int32_t percent = 0);

}  // namespace installer
