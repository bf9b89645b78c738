#pragma once
// The installer's window: the install folder it shows, kept in step with the
// chosen drive, and its own buttons. The install run is in window_run.cpp.
#include <string>

namespace installer {

// The install folder the window shows. Written on the UI thread only; an
// install run takes its own copy when it starts.
extern std::string installFolder;

// UI thread, after the services have started: shows the window, with
// startFolder (/D=) until a drive is chosen, or the folder on the current
// drive when it is empty; returns when the message loop ends.
void RunInstallerWindow(const std::string& startFolder);

}  // namespace installer
