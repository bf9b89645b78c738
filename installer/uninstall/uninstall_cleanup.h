#pragma once
// A running program cannot remove its own file: the uninstaller's last steps
// are done by a copy of it in a fresh temporary folder, which waits until the
// uninstaller has ended, removes it, the install's bookkeeping and the install
// folder when empty, and then leaves nothing of itself behind.
#include <string>

namespace installer {

// Started by the uninstaller after a complete uninstall: writes the copy and
// starts it with its /CLEANUP= switch. False when the copy cannot be started
// (nothing of it is left then).
bool StartCleanup();

// The copy's work; the switch's value names the uninstaller's process and the
// copy's own file. Returns the copy's exit code (exit_codes.h): done, or failed
// when the switch did not come from an uninstaller of an install.
int FinishCleanup(const std::string& cleanup);

}  // namespace installer
