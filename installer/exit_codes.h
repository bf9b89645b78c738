#pragma once
// The exit codes of the installer and of the uninstaller, whichever way they
// end: the window, /S, the usage, the uninstall and the copy that finishes it.
// Scripts test them: a code never changes its meaning.
#include "services/ui/services.h"

namespace installer::exit_code {

// Installed or removed; the window closed (whatever became of its run); /? answered with a box.
constexpr int kDone = 0;
// Not installed or not removed (the log says why), or a step after the unpack failed; without a window,
// also an internal error. The cleanup copy: its switch did not come from an uninstaller of an install.
constexpr int kFailed = 1;
// A usage error, /? without a window, or without a window a log that cannot be opened; nothing written.
constexpr int kUsage = 2;
// An internal error stopped a program with a window, after its error box (the services' fatal stop).
constexpr int kInternalError = ui::kFatalStopExitCode;

}  // namespace installer::exit_code
