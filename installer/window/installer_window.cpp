#include "installer/window/installer_window.h"
#include "installer/window/form.h"
#include "installer/window/handlers.h"
#include "installer/window/window_gate.h"
#include "installer/product.h"
#include "services/ui/services.h"

namespace installer {

std::string installFolder;

namespace {

std::string startFolder;

// Registered as the exit routine.
void ReleaseTexts() {
    for (std::string* text : {&installFolder, &startFolder}) std::string().swap(*text);
}

void ShowInstallFolder(const std::string& folder) {
    installFolder = folder;
    ui::WriteText(At(标签_加载文件), ui::Property::Caption, installFolder);
}

void FollowCurrentDrive() {
    ShowInstallFolder(product::InstallFolderOn(ui::ReadText(At(驱动器框1), ui::Property::CurrentDrive)));
}

}  // namespace

void RunInstallerWindow(const std::string& folder) {
    startFolder = folder;
    ui::RegisterExitRoutine(ReleaseTexts);
    ui::LoadWindow(kInstallerWindow);
    ui::RunMessageLoop();
    AwaitInstallRun();
}

std::optional<int32_t> OnWindowCreated(const ui::EventArgs&) {
    if (startFolder.empty())
        FollowCurrentDrive();
    else
        ShowInstallFolder(startFolder);  // /D=, until a drive is chosen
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
    StopInstallRun();
    CloseWindowWrites();
    return std::nullopt;
}

std::optional<int32_t> OnMinimiseButton(const ui::EventArgs&) {
    ui::WriteInt(At(安装窗口), ui::Property::Position, 2);
    return std::nullopt;
}

}  // namespace installer
