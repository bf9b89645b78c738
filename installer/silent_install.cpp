#include "installer/silent_install.h"
#include "installer/engine/run_errors.h"
#include "installer/engine/log.h"
#include "installer/engine/finish_steps.h"
#include "installer/engine/run.h"
#include "installer/exit_codes.h"
#include "installer/product.h"
#include "services/shell/shell.h"

namespace installer {

int InstallSilently(const CommandLine& commandLine) {
    if (!commandLine.logPath.empty() && !OpenInstallLog(commandLine.logPath)) return exit_code::kUsage;
    // Without /D=, the folder the window shows first: a new drive selector
    // selects the current directory's drive, which is the own folder's.
    const std::string folder = commandLine.folder.empty()
                                   ? product::InstallFolderOn(std::string(1, shell::CurrentDirectoryDrive()))
                                   : commandLine.folder;
    // No component window: no progress events, only the log's entries.
    RunFailure failure;
    std::string registration, fault;
    // The shortcuts and the program's start come before the run deletes its backups.
    const InstallResult result = RunInstall(unpack::Unpacker{}, folder, &registration, &failure, {}, nullptr, [&] {
        fault = FinishInstall(folder, product::kProgramFile, registration);
        if (fault.empty() && commandLine.run) fault = StartInstalledProgram(folder, product::kProgramFile);
    });
    if (result != InstallResult::Installed) fault = InstallFailureReason(result, failure);
    LogResult(fault);
    return fault.empty() ? exit_code::kDone : exit_code::kFailed;
}

}  // namespace installer
