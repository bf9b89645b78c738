#include "installer/engine/folder/guard.h"
#include "installer/engine/bookkeeping/backups.h"
#include "installer/engine/bookkeeping/data_folder.h"
#include "installer/engine/folder/bookkeeping_owner.h"
#include "installer/engine/folder/security.h"
#include "installer/engine/bookkeeping/journal.h"
#include "installer/engine/bookkeeping/record.h"

#include "services/unpack/folder_path.h"

namespace installer {

unpack::FailureInfo PrepareInstallFolder(const std::string& folder, std::vector<std::string>* untrusted) {
    using unpack::Failure;
    if (!unpack::PathExists(folder)) return {};
    switch (SecureInstallFolder(folder)) {
    case FolderSecurity::Secured: break;
    case FolderSecurity::Link: return {Failure::LinkInFolder, folder};
    case FolderSecurity::Failed: return {Failure::FolderNotSecured, folder};
    }
    if (const std::string link = LinkInDataFolder(folder); !link.empty()) return {Failure::LinkInFolder, link};
    if (const unpack::FailureInfo taken = TakeOverBookkeeping(folder, untrusted); taken.kind != Failure::None)
        return taken;
    std::string where;
    switch (SettleJournal(folder, &where)) {
    case Settled::Done: break;
    case Settled::NotRestored: return {Failure::FileNotWritten, InstallDataFolder(folder)};
    case Settled::Damaged: return {Failure::BookkeepingDamaged, where};
    case Settled::Link: return {Failure::LinkInFolder, where};
    }
    if (HasInstallRecord(folder) && !ReadInstallRecord(folder))
        return {Failure::BookkeepingDamaged, RecordPath(folder)};
    RemoveLeftoverBackups(folder);
    return {};
}

}  // namespace installer
