// The entry point: the uninstaller when this image is marked as one; else the
// usage box, the install without a window (/S), or the installer's window.
#include "installer/command_line.h"
#include "installer/engine/log.h"
#include "installer/engine/system/uninstaller_image.h"
#include "installer/exit_codes.h"
#include "installer/silent_install.h"
#include "installer/uninstall/uninstall.h"
#include "installer/window/form.h"
#include "installer/window/installer_window.h"
#include "services/shell/dll_search.h"
#include "services/ui/services.h"
#include "services/shell/wide.h"

namespace installer {

static int EntryPoint() {
    if (RunsAsUninstaller()) ui::EndProgram(RunUninstaller(ProgramForms()));
    // Before the services make the own folder current: a relative log path is the caller's.
    const CommandLine commandLine = ParseCommandLine(shell::Utf8(GetCommandLineW()));
    if (commandLine.help || !commandLine.usageError.empty()) ui::EndProgram(ShowUsage(commandLine));
    if (commandLine.silent) ui::QuietFatalStops(exit_code::kFailed);
    ui::InitialiseServices(ProgramForms());
    if (commandLine.silent) ui::EndProgram(InstallSilently(commandLine));
    if (!commandLine.logPath.empty()) (void)OpenInstallLog(commandLine.logPath);  // left out when it cannot be opened
    RunInstallerWindow(commandLine.folder);
    // The window closed: done, whatever became of its run (the window told it).
    ui::EndProgram(exit_code::kDone);
}

}  // namespace installer

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    shell::HardenDllSearch();  // first: a DLL planted beside the installer must never load
    ui::RunProgram(installer::EntryPoint);
}
