#pragma once
// The log of /LOG=: appended to, in GBK (code page 936), one line for the start
// of each install or uninstall run, one for each entry unpacked or item
// removed, and the result.
// Without an open log every call does nothing. Callable from any thread.
#include <string>

namespace installer {

// Opens the file for appending, made when missing; false when it cannot be.
bool OpenInstallLog(const std::string& path);

// The start line: date, time, the installer's path and version, the payload's
// path and size, the install folder. Lines of the run follow until its result.
void LogStart(const std::string& payload, const std::string& folder);
// Another installer is unpacking into the folder; this one waits for it.
void LogWaiting();
void LogEntry(const std::string& path);
// A line of the run about a step after the unpack, such as how the program was started.
void LogStepLine(const std::string& line);
// An elevated run found bookkeeping at path that it may not trust, and took it as absent.
void LogUntrusted(const std::string& path);
// The result line: success when failureReason is empty, else a failure and
// then the reason, as the error box tells it.
void LogResult(const std::string& failureReason);
// The window was closed during the run.
void LogInterrupted();

// An uninstall run: its start line (date, time, the uninstaller, the install
// folder), each item removed, and its result as LogResult writes it.
void LogUninstallStart(const std::string& folder);
void LogRemoved(const std::string& path);
void LogUninstallResult(const std::string& failureReason);

}  // namespace installer
