/*
 * Writes the product's shortcuts in each place of the table, lets a shortcut failure take
 * precedence over the registration's, and starts the installed program; each step returns an empty
 * reason on success.
 */
#include "installer/engine/finish_steps.h"
#include "installer/engine/run_errors.h"
#include "installer/engine/system/shortcut_places.h"
#include "installer/product.h"
#include "services/shell/shell.h"

namespace installer {

std::string WriteShortcut(const std::string& folder, const std::string& programFile) {
    std::string fault;
    for (const ShortcutPlace& place : ShortcutPlaces()) {
        const std::string link = ShortcutPath(place, product::kShortcutName);
        // Every place is still tried after a failure; only the first reason is kept, and an empty
        // link path is reported by the bare shortcut file name.
        if ((link.empty() ||
             !shell::CreateShortcut(link, folder + "\\" + programFile, std::string(product::kPublisher))) &&
            fault.empty())
            fault = ShortcutFailureReason(link.empty() ? std::string(product::kShortcutName) + ".lnk" : link);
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
    return shell::StartProgram(program, folder) ? std::string() : ProgramStartFailureReason(program);
}

}  // namespace installer
