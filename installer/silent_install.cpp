#include "installer/silent_install.h"
#include "installer/engine/install_errors.h"
#include "installer/engine/install_log.h"
#include "installer/engine/install_steps.h"
#include "installer/window/texts.h"
#include "services/ui/controls/drive_selector.h"

namespace installer {

int InstallSilently(const CommandLine& commandLine) {
    if (!commandLine.logPath.empty() && !OpenInstallLog(commandLine.logPath)) return kUsageExitCode;
    NameInstalledFiles();
    // Without /D=, the folder the window shows first: a new drive selector
    // selects the current directory's drive, which is the own folder's.
    const std::string folder = commandLine.folder.empty()
                                   ? InstallFolderOn(std::string(1, ui::CurrentDirectoryDrive()))
                                   : commandLine.folder;
    // No component window: no progress events, only the log's entries.
    unpack::FailureInfo failure;
    std::string registration;
    const int result = UnpackPayload(unpack::Unpacker{}, folder, &registration, &failure);
    std::string fault =
        result == 1 ? FinishInstall(folder, programFileName, registration) : InstallFailureReason(result, failure);
    if (fault.empty() && commandLine.run) fault = StartInstalledProgram(folder, programFileName);
    LogResult(fault);
    return fault.empty() ? 0 : 1;
}

}  // namespace installer
