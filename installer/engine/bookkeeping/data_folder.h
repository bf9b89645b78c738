#pragma once
// Where the installer keeps its own state in an install folder: one hidden
// data folder (product::kDataFolderName) holding
//   record          the install record of the last successful install (record.h)
//   record.new      the next record, written before the commit renames it over record
//   journal         the journal of a run that is changing the folder (journal.h)
//   backup-X\G\N    backup number N of a file the run replaced, in group G = N / kBackupsPerGroup,
//                   in the folder of that run (its journal names it; X is made fresh for each run)
//   backup-X\copies the bytes of the files that run writes over in place, one after the other
// Nothing else of the installer's is kept in the install folder but the
// uninstaller (product::kUninstallerFile).
#include <cstdint>
#include <string>

namespace installer {

std::string InstallDataFolder(const std::string& installFolder);
std::string RecordPath(const std::string& installFolder);
std::string NewRecordPath(const std::string& installFolder);
std::string JournalPath(const std::string& installFolder);

// The folder of a run's backups, by the name its journal gives (backups.h).
std::string BackupFolder(const std::string& installFolder, const std::string& name);

// Backups go into group folders of kBackupsPerGroup: making a name in a folder
// looks through the folder's names for one that differs only in case, so one
// folder of thousands of backups would cost each backup more than the last.
constexpr uint32_t kBackupsPerGroup = 128;
uint32_t BackupGroup(uint32_t backup);
// Where backup number n of the backups in backupFolder lies, and its group's folder.
std::string BackupGroupFolder(const std::string& backupFolder, uint32_t backup);
std::string BackupPath(const std::string& backupFolder, uint32_t backup);
std::string BackupCopiesPath(const std::string& backupFolder);

// The data folder made when missing (hidden, so that the installed tree looks as the payload does); false
// when it cannot be made.
bool MakeInstallDataFolder(const std::string& installFolder);

// Whether a path relative to the install folder lies in the data folder, or is
// the data folder itself, in any letter case: the payload may not write there.
bool InDataFolder(const std::string& relative);

}  // namespace installer
