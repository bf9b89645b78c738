#pragma once
// The installer window's handlers, bound to their events by the form. Each
// runs on the thread named beside it; only OnProgress runs off the UI thread.
#include "services/ui/form.h"

namespace installer {

// UI thread (installer_window.cpp): the window was made; shows the install folder.
std::optional<int32_t> OnWindowCreated(const ui::EventArgs&);
// UI thread (installer_window.cpp): another drive was chosen.
std::optional<int32_t> OnDriveChange(const ui::EventArgs&);
// UI thread (installer_window.cpp): the close button.
std::optional<int32_t> OnCloseButton(const ui::EventArgs&);
// UI thread (installer_window.cpp): the minimise button.
std::optional<int32_t> OnMinimiseButton(const ui::EventArgs&);
// UI thread (installer_window.cpp): Esc and every other close of the window.
std::optional<int32_t> OnQueryClose(const ui::EventArgs&);
// UI thread (taskbar_progress.cpp): the shell made the window's taskbar button; the interface to it is made now.
std::optional<int32_t> OnTaskbarButton(const ui::EventArgs&);
// UI thread (window_run.cpp): the install button; runs the install and takes
// the window's messages until it ends.
std::optional<int32_t> OnInstall(const ui::EventArgs&);
// The UNPACKING THREAD (window_run.cpp), for each report of the unpacker:
// it may not touch the window, only hand the report to the progress view
// (progress_view.h); nor may it call COM, which that thread never initialised.
std::optional<int32_t> OnProgress(const ui::EventArgs& args);

// UI thread, when the window is asked to close: the run under way, if any, stops and is undone, unless it
// has decided that it is complete; then it finishes.
void StopInstallRun();
// UI thread, once the window is gone: returns when a complete run has also deleted the files it replaced
// (its last step, which the user does not wait for), so that the program does not end before it.
void AwaitInstallRun();

}  // namespace installer
