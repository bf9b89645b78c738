/*
 * Turns an install record into removals and carries them out in an install folder. PlanRemoval
 * maps the record's items to full paths in reverse order, and RemovePlanned then walks that plan.
 * RemoveShortcutsTo deletes shortcuts that still point to the program. RemoveInstallData clears
 * the bookkeeping folder. The two removers return what they could not delete, for the caller to
 * report.
 */
#include "installer/uninstall/uninstall_removal.h"
#include "installer/engine/bookkeeping/data_folder.h"
#include "installer/engine/bookkeeping/backups.h"
#include "installer/engine/folder/links.h"
#include "installer/engine/log.h"
#include "installer/engine/bookkeeping/read_path.h"
#include "installer/engine/system/shortcut_places.h"
#include "services/shell/handle.h"
#include "services/shell/shell.h"
#include "services/shell/wide.h"

namespace installer {

std::optional<std::vector<PlannedRemoval>> PlanRemoval(const std::string& folder,
                                                       const std::vector<RecordedItem>& items) {
    std::vector<PlannedRemoval> plan;
    plan.reserve(items.size());
    // Reversed so that, when the record lists a folder before what was put into it, the contents
    // go first and the folder is empty when its turn comes.
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        const std::optional<std::string> relative = PathReadFromFolder(folder, item->path);
        // One item that PathReadFromFolder cannot place discards the whole plan, so nothing at all
        // is removed on the strength of such a record.
        if (!relative) return std::nullopt;
        plan.push_back({*relative, folder + "\\" + *relative, item->folder});
    }
    return plan;
}

std::vector<std::string> RemovePlanned(const std::string& folder, const std::vector<PlannedRemoval>& plan) {
    // A link on an item's way, or at the item, is not the install's, nor is what lies behind it.
    LinkCheck links(folder);
    std::vector<std::string> left;
    for (const PlannedRemoval& item : plan) {
        // A skipped item is not added to left either: it is kept on purpose, not a failure.
        if (!links.FirstLink(item.relative, true).empty()) continue;
        // A folder that cannot be removed is not reported; only files reach left.
        if (item.folder) {
            // A folder that still holds something is left as it is.
            if (RemoveDirectoryW(shell::Utf16(item.path).c_str())) LogRemoved(item.path + "\\");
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
        // An unknown place key or an empty name gives no link, and the place is skipped.
        const std::string link = place && !name.empty() ? ShortcutPath(*place, name) : std::string();
        // A shortcut the user pointed elsewhere, or that another install wrote, stays.
        if (link.empty() || !shell::PathExists(link) ||
            !shell::EqualIgnoringCase(shell::ShortcutTarget(link), program))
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
    // A data folder that is a link is not entered at all, and its backups are not touched.
    if (IsLink(data)) return;
    RemoveLeftoverBackups(folder);
    WIN32_FIND_DATAW found;
    const UniqueFindHandle search(FindFirstFileW(shell::Utf16(data + "\\*").c_str(), &found));
    // Only top-level files are deleted; any subfolder stays, so the RemoveDirectoryW after the
    // loop then fails and the folder stays too.
    for (bool more = static_cast<bool>(search); more; more = FindNextFileW(search.get(), &found))
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            (void)shell::DeleteFileClearingReadOnly(data + "\\" + shell::Utf8(found.cFileName));
    (void)RemoveDirectoryW(shell::Utf16(data).c_str());
}

}  // namespace installer
