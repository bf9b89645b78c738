#pragma once
// The switches the installer and the uninstaller take on their command lines,
// for scripted installs and uninstalls.
#include <string>

namespace installer {

struct CommandLine {
    bool silent = false;     // /S: no window, no message box
    bool run = false;        // /RUN: start the program after a silent install
    bool help = false;       // /?
    std::string folder;      // /D=: the install folder, checked and in full form; empty when not given
    std::string logPath;     // /LOG=: the log file, in full form; empty when not given
    std::string usageError;  // what is wrong with the command line; empty when nothing is
    bool uninstaller = false;  // read as the uninstaller's: no /D= or /RUN
    std::string cleanup;       // the uninstaller's own /CLEANUP=, from the copy that finishes its work
};

// Reads a whole command line, the program's name first. Switches are case-
// insensitive and may come in any order; double quotes group, anywhere in an
// argument, and are removed. A relative log path is taken from the current
// directory of the moment. The uninstaller takes /S, /LOG=, /? and /CLEANUP=.
CommandLine ParseCommandLine(const std::string& commandLine, bool uninstaller = false);

// The usage text of the installer or the uninstaller, in UTF-8.
std::string UsageText(bool uninstaller = false);

// Answers /? and usage errors: the usage box (never in silent mode), then the
// exit code, exit_code::kDone for /? and exit_code::kUsage for an error.
int ShowUsage(const CommandLine& commandLine);

}  // namespace installer
