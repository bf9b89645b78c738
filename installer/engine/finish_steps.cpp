#include "installer/engine/install_steps.h"
#include "installer/engine/install_errors.h"
#include "installer/engine/shortcut_places.h"
#include "installer/product.h"
#include "services/shell/shell.h"

namespace installer {

std::vector<RecordedItem> RecordOf(const std::vector<unpack::ListedEntry>& entries, const std::string& folder) {
    const std::size_t prefix = folder.size() + (!folder.empty() && folder.back() == '\\' ? 0 : 1);
    std::vector<RecordedItem> items;
    items.reserve(entries.size());
    for (const unpack::ListedEntry& entry : entries) {
        std::string path = entry.path.substr(prefix);
        if (entry.folder && !path.empty() && path.back() == '\\') path.pop_back();
        items.push_back({std::move(path), entry.folder, entry.folder ? 0 : entry.size});
    }
    return items;
}

std::string WriteShortcut(const std::string& folder, const std::string& programFile) {
    std::string fault;
    for (const ShortcutPlace& place : ShortcutPlaces()) {
        const std::string link = ShortcutPath(place, product::kShortcutName);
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
    return shell::StartProgram(program, false, 2) ? std::string() : ProgramStartFailureReason(program);
}

}  // namespace installer
