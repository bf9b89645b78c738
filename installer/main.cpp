// The entry point (the window, or with /S an install without it), the install
// folder kept in step with the chosen drive, the window's own buttons, and the
// exit routine.
#include "installer/command_line.h"
#include "installer/window/form.h"
#include "installer/window/handlers.h"
#include "installer/engine/install_log.h"
#include "installer/silent_install.h"
#include "installer/window/texts.h"
#include "installer/uninstall/uninstall.h"
#include "installer/engine/uninstaller_image.h"
#include "installer/window/window_gate.h"
#include "services/shell/dll_search.h"
#include "services/ui/services.h"

namespace installer {

std::string installFolder;
std::string programFileName;
std::string shortcutName;

static CommandLine commandLine;

void ReleaseTexts() {
    for (std::string* text : {&installFolder, &programFileName, &shortcutName}) std::string().swap(*text);
}

std::string InstallFolderOn(const std::string& drive) { return drive + ":\\tolv"; }

void NameInstalledFiles() {
    programFileName = "Tolvane.exe";
    shortcutName = "Tolvane";
}

static void ShowInstallFolder(const std::string& folder) {
    installFolder = folder;
    ui::WriteText(At(标签_加载文件), ui::Property::Caption, installFolder);
}

static void FollowCurrentDrive() {
    ShowInstallFolder(InstallFolderOn(ui::ReadText(At(驱动器框1), ui::Property::CurrentDrive)));
}

std::optional<int32_t> OnWindowCreated(const ui::EventArgs&) {
    NameInstalledFiles();
    if (commandLine.folder.empty())
        FollowCurrentDrive();
    else
        ShowInstallFolder(commandLine.folder);  // /D=, until a drive is chosen
    return std::nullopt;
}

std::optional<int32_t> OnDriveChange(const ui::EventArgs&) {
    FollowCurrentDrive();
    return std::nullopt;
}

std::optional<int32_t> OnCloseButton(const ui::EventArgs&) {
    CloseWindowWrites();
    ui::CloseWindow(kInstallerWindow);
    return std::nullopt;
}

// Esc and every other WM_CLOSE: the window goes, so the unpacking thread must
// stop writing to it first. No value: nothing refuses the close.
std::optional<int32_t> OnQueryClose(const ui::EventArgs&) {
    CloseWindowWrites();
    return std::nullopt;
}

std::optional<int32_t> OnMinimiseButton(const ui::EventArgs&) {
    ui::WriteInt(At(安装窗口), ui::Property::Position, 2);
    return std::nullopt;
}

static int EntryPoint() {
    if (RunsAsUninstaller()) ui::EndProgram(RunUninstaller());
    // Before the services make the own folder current: a relative log path is the caller's.
    commandLine = ParseCommandLine(GetCommandLineA());
    if (commandLine.help || !commandLine.usageError.empty()) ui::EndProgram(ShowUsage(commandLine));
    if (commandLine.silent) ui::QuietFatalStops(1);
    ui::InitialiseServices(ProgramForms());
    ui::RegisterExitRoutine(ReleaseTexts);
    if (commandLine.silent) ui::EndProgram(InstallSilently(commandLine));
    if (!commandLine.logPath.empty()) (void)OpenInstallLog(commandLine.logPath);  // left out when it cannot be opened
    ui::LoadWindow(kInstallerWindow);
    ui::RunMessageLoop();
    return 0;
}

}  // namespace installer

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    shell::HardenDllSearch();  // first: a DLL planted beside the installer must never load
    ui::RunProgram(installer::EntryPoint);
}
