/*
 * Builds the paths of the installer's data folder and its backups from an install folder by
 * appending backslash-separated names, makes that folder, and tells whether a path relative to the
 * install folder falls inside it.
 */
#include "installer/engine/bookkeeping/data_folder.h"
#include "installer/engine/bookkeeping/durable_file.h"
#include "installer/engine/folder/security.h"
#include "installer/engine/bookkeeping/bookkeeping_text.h"
#include "installer/product.h"
#include "services/shell/wide.h"

#include <windows.h>

namespace installer {

std::string InstallDataFolder(const std::string& installFolder) {
    return installFolder + "\\" + product::kDataFolderName;
}
std::string RecordPath(const std::string& installFolder) { return InstallDataFolder(installFolder) + "\\record"; }
std::string NewRecordPath(const std::string& installFolder) { return NewFileName(RecordPath(installFolder)); }
std::string JournalPath(const std::string& installFolder) { return InstallDataFolder(installFolder) + "\\journal"; }
std::string BackupFolder(const std::string& installFolder, const std::string& name) {
    return InstallDataFolder(installFolder) + "\\" + name;
}

// Backup 300 goes into group 2 (300 / 128), so its path is backupFolder\2\300.
uint32_t BackupGroup(uint32_t backup) { return backup / kBackupsPerGroup; }
std::string BackupGroupFolder(const std::string& backupFolder, uint32_t backup) {
    return backupFolder + "\\" + std::to_string(BackupGroup(backup));
}
std::string BackupPath(const std::string& backupFolder, uint32_t backup) {
    return BackupGroupFolder(backupFolder, backup) + "\\" + std::to_string(backup);
}

std::string BackupCopiesPath(const std::string& backupFolder) { return backupFolder + "\\copies"; }

bool MakeInstallDataFolder(const std::string& installFolder) {
    const std::string folder = InstallDataFolder(installFolder);
    const std::wstring wide = shell::Utf16(folder);
    // If making the folder fails, a directory already there still counts as success; a file of
    // that name, or nothing at all, counts as failure.
    if (!MakeProtectedFolder(folder)) {
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    (void)SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN);
    return true;
}

bool InDataFolder(const std::string& relative) {
    const std::string name = PathKey(relative);
    // The key is "\" plus the folder name in upper case, which is why "\" is put in front of the
    // relative path. If the key is "\D", then "d\record" and "d" match, while "dx" fails at
    // name[1].
    const std::string data = PathKey(InstallDataFolder(""));  // "\.TOLVANE"
    return ("\\" + name).compare(0, data.size(), data) == 0 &&
           (name.size() + 1 == data.size() || name[data.size() - 1] == '\\');
}

}  // namespace installer
