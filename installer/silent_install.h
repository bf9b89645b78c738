#pragma once
#include "installer/command_line.h"

namespace installer {

// /S: the whole install without a window or a message box, after the
// services have started. Returns the exit code (exit_codes.h): done when
// installed, failed (the reason in the log), or usage when the log cannot be opened.
int InstallSilently(const CommandLine& commandLine);

}  // namespace installer
