#pragma once
// The install log of /LOG=: appended to, in the ANSI code page, one line for
// the start of each install run, one for each entry unpacked, and the result.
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
// The result line: success when failureReason is empty, else a failure and
// then the reason, as the error box tells it.
void LogResult(const std::string& failureReason);
// The window was closed during the run.
void LogInterrupted();

}  // namespace installer
