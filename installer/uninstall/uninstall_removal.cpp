#include "installer/uninstall/uninstall_removal.h"
#include "installer/engine/install_log.h"
#include "installer/engine/shortcut_places.h"
#include "services/shell/handle.h"
#include "services/shell/shell.h"
#include "services/unpack/ansi_chars.h"

#include <algorithm>

namespace installer {

namespace {

bool IsLink(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Whether relative lies below one of the folders (relative paths).
bool Below(const std::string& relative, const std::vector<std::string>& folders) {
    return std::any_of(folders.begin(), folders.end(), [&relative](const std::string& folder) {
        return relative.size() > folder.size() && relative.compare(0, folder.size(), folder) == 0 &&
               relative[folder.size()] == '\\';
    });
}

}  // namespace

std::optional<std::vector<PlannedRemoval>> PlanRemoval(const std::string& folder,
                                                       const std::vector<RecordedItem>& items) {
    std::vector<PlannedRemoval> plan;
    plan.reserve(items.size());
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        const unpack::EntryPath joined = unpack::JoinEntryPath(folder, item->path, unpack::SystemLeadByte);
        if (!joined.usable || unpack::EndsWithBackslash(item->path)) return std::nullopt;
        plan.push_back({item->path, joined.path, item->folder});
    }
    return plan;
}

std::vector<std::string> RemovePlanned(const std::vector<PlannedRemoval>& plan) {
    // Folders of the install that are links now: what lies behind them is not the install's.
    std::vector<std::string> links;
    for (const PlannedRemoval& item : plan)
        if (item.folder && IsLink(item.path)) links.push_back(item.relative);
    std::vector<std::string> left;
    for (const PlannedRemoval& item : plan) {
        if (Below(item.relative, links)) continue;
        if (item.folder) {
            // A folder that still holds something is left as it is.
            if (RemoveDirectoryA(item.path.c_str())) LogRemoved(item.path + "\\");
        } else if (shell::DeleteFileClearingReadOnly(item.path)) {
            LogRemoved(item.path);
        } else {
            left.push_back(item.path);
        }
    }
    return left;
}

std::vector<std::string> RemoveShortcutsTo(const std::vector<std::string>& places, const std::string& name,
                                           const std::string& program) {
    std::vector<std::string> left;
    for (const std::string& key : places) {
        const ShortcutPlace* place = FindShortcutPlace(key);
        const std::string link = place && !name.empty() ? ShortcutPath(*place, name) : std::string();
        // A shortcut the user pointed elsewhere, or that another install wrote, stays.
        if (link.empty() || !shell::PathExists(link) ||
            lstrcmpiA(shell::ShortcutTarget(link).c_str(), program.c_str()) != 0)
            continue;
        if (shell::DeleteFileClearingReadOnly(link))
            LogRemoved(link);
        else
            left.push_back(link);
    }
    return left;
}

void RemoveInstallData(const std::string& folder) {
    const std::string data = InstallDataFolder(folder);
    if (IsLink(data)) return;
    WIN32_FIND_DATAA found;
    const UniqueFindHandle search(FindFirstFileA((data + "\\*").c_str(), &found));
    for (bool more = static_cast<bool>(search); more; more = FindNextFileA(search.get(), &found))
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            (void)shell::DeleteFileClearingReadOnly(data + "\\" + found.cFileName);
    (void)RemoveDirectoryA(data.c_str());
}

}  // namespace installer
