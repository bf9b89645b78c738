#include "installer/engine/folder/guard.h"
#include "installer/engine/bookkeeping/backups.h"
#include "installer/engine/bookkeeping/data_folder.h"
#include "installer/engine/folder/security.h"
#include "installer/engine/bookkeeping/journal.h"
#include "installer/engine/bookkeeping/record.h"

#include "services/unpack/folder_path.h"

namespace installer {

unpack::FailureInfo PrepareInstallFolder(const std::string& folder) {
    using unpack::Failure;
    if (!unpack::PathExists(folder)) return {};
    switch (SecureInstallFolder(folder)) {
    case FolderSecurity::Secured: break;
    case FolderSecurity::Link: return {Failure::LinkInFolder, folder};
    case FolderSecurity::Failed: return {Failure::FolderNotSecured, folder};
    }
    if (const std::string link = LinkInDataFolder(folder); !link.empty()) return {Failure::LinkInFolder, link};
    switch (SettleJournal(folder)) {
    case Settled::Done: break;
    case Settled::NotRestored: return {Failure::FileNotWritten, InstallDataFolder(folder)};
    case Settled::Damaged: return {Failure::BookkeepingDamaged, JournalPath(folder)};
    }
    if (HasInstallRecord(folder) && !ReadInstallRecord(folder))
        return {Failure::BookkeepingDamaged, RecordPath(folder)};
    RemoveLeftoverBackups(folder);
    return {};
}

}  // namespace installer
