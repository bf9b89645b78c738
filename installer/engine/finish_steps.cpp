#include "installer/engine/finish_steps.h"
#include "installer/engine/run_errors.h"
#include "installer/engine/system/shortcut_places.h"
#include "installer/product.h"
#include "installer/engine/log.h"
#include "installer/texts.h"
#include "services/shell/shell.h"
#include "services/shell/start_as_user.h"

namespace installer {

std::string WriteShortcut(const std::string& folder, const std::string& programFile) {
    std::string fault;
    for (const ShortcutPlace& place : ShortcutPlaces()) {
        const std::string link = ShortcutPath(place, product::kShortcutName);
        const bool written =
            !link.empty() && shell::CreateShortcut(link, folder + "\\" + programFile, std::string(product::kPublisher));
        // Without a place Windows was never asked: there is no answer of its to tell.
        if (!written && fault.empty())
            fault = link.empty() ? ShortcutFailureReason(std::string(product::kShortcutName) + ".lnk", 0)
                                 : ShortcutFailureReason(link, GetLastError());
    }
    return fault;
}

std::string FinishInstall(const std::string& folder, const std::string& programFile, const std::string& registration) {
    const std::string fault = WriteShortcut(folder, programFile);
    return fault.empty() ? registration : fault;
}

std::string StartInstalledProgram(const std::string& folder, const std::string& programFile) {
    if (programFile.empty()) return {};
    const std::string program = folder + "\\" + programFile;
    const shell::StartedProgram started = shell::StartAsUser(program);
    // Whatever the result, the log says which way it went: support needs it most when it failed.
    const DWORD error = started.started || started.route == shell::StartRoute::ThroughShell ? 0 : GetLastError();
    LogStepLine((started.route == shell::StartRoute::ThroughShell ? texts::kLogStartThroughShell
                 : started.fellBack                                ? texts::kLogStartWithoutShell
                                                                   : texts::kLogStartDirect) +
                program);
    return started.started ? std::string() : ProgramStartFailureReason(program, error);
}

}  // namespace installer
