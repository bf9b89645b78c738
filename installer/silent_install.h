#pragma once
#include "installer/command_line.h"

namespace installer {

// /S: the whole install without a window or a message box, after the
// services have started. Returns the exit code: 0 installed, 1 the install
// failed (the reason in the log), kUsageExitCode when the log cannot be opened.
int InstallSilently(const CommandLine& commandLine);

}  // namespace installer
