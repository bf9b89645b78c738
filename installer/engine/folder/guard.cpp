/*
 * Readies an existing install folder before a run reads anything in it, in a fixed order where any
 * step can stop the run with a failure naming the path concerned. The folder is secured first, so
 * the link and bookkeeping checks after it look at a folder others can no longer change. The
 * journal is settled before the record is checked, and leftover backups are deleted last.
 */
#include "installer/engine/folder/guard.h"
#include "installer/engine/bookkeeping/backups.h"
#include "installer/engine/bookkeeping/data_folder.h"
#include "installer/engine/folder/bookkeeping_owner.h"
#include "installer/engine/folder/security.h"
#include "installer/engine/bookkeeping/journal.h"
#include "installer/engine/bookkeeping/record.h"

#include "services/unpack/folder_path.h"

namespace installer {

RunFailure PrepareInstallFolder(const std::string& folder, std::vector<std::string>* untrusted) {
    if (!unpack::PathExists(folder)) return {};
    switch (SecureInstallFolder(folder)) {
    case FolderSecurity::Secured: break;
    case FolderSecurity::Link: return OwnFailure(InstallerFailure::LinkInFolder, folder);
    case FolderSecurity::Failed: return OwnFailure(InstallerFailure::FolderNotSecured, folder);
    }
    if (const std::string link = LinkInDataFolder(folder); !link.empty())
        return OwnFailure(InstallerFailure::LinkInFolder, link);
    if (const RunFailure taken = TakeOverBookkeeping(folder, untrusted); taken.Failed()) return taken;
    std::string where;
    switch (SettleJournal(folder, &where)) {
    case Settled::Done: break;
    // Settling could not put every file back, so this is reported as a file that could not be
    // written in the data folder, not as damaged bookkeeping.
    case Settled::NotRestored: return UnpackFailure(unpack::Failure::FileNotWritten, InstallDataFolder(folder));
    case Settled::Damaged: return OwnFailure(InstallerFailure::BookkeepingDamaged, where);
    case Settled::Link: return OwnFailure(InstallerFailure::LinkInFolder, where);
    }
    // A record that exists but cannot be read fails the run; a folder with no record at all
    // passes.
    if (HasInstallRecord(folder) && !ReadInstallRecord(folder))
        return OwnFailure(InstallerFailure::BookkeepingDamaged, RecordPath(folder));
    RemoveLeftoverBackups(folder);
    return {};
}

}  // namespace installer
