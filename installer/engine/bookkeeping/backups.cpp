/*
 * Makes and deletes the backup folders of install runs inside the data folder. MakeRunBackupFolder
 * creates a freshly named "backup-<hex>" folder. DeleteBackups removes a committed run's backups
 * on worker threads that share an atomic index, then removes the whole folder tree.
 * RemoveLeftoverBackups clears every folder whose name starts with the backup prefix. All removal
 * goes through RemoveWideTree, which skips reparse points, so a link below the top is never
 * entered or removed; RemoveTree and RemoveLeftoverBackups do nothing when the top folder is
 * itself a link.
 */
#include "installer/engine/bookkeeping/backups.h"
#include "installer/engine/folder/links.h"
#include "installer/engine/bookkeeping/data_folder.h"

#include <windows.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include "services/shell/handle.h"
#include "services/shell/wide.h"
#include "services/shell/shell.h"

namespace installer {

namespace {

// Used both to build new run folder names and, through IsBackupName, to recognise old ones, so the
// two always agree.
constexpr char kBackupPrefix[] = "backup";

// "backup" (an earlier version's one folder) or "backup-..." (a run's), in any case.
bool IsBackupName(const std::wstring& name) {
    // std::size counts the terminating NUL, so kLength is 6. Only the first 6 characters are
    // compared, ignoring case: "Backup-1a" and "backup" match, and "back" is too short.
    constexpr std::size_t kLength = std::size(kBackupPrefix) - 1;
    return name.size() >= kLength && CompareStringOrdinal(name.c_str(), static_cast<int>(kLength), L"backup",
                                                          static_cast<int>(kLength), TRUE) == CSTR_EQUAL;
}

// Each delete waits on the system far longer than it works: two threads keep it busy, and four
// measured no better.
constexpr std::size_t kDeletingThreads = 2;

// State shared by the deleting threads. The references stay valid because DeleteBackups waits for
// the threads before returning. next is handed out by atomic increment, so each index is taken
// exactly once.
struct BackupsToDelete {
    const std::string& backupFolder;
    std::vector<MadeBackup>& backups;
    std::atomic<std::size_t> next{0};
};

// Deletes the next backup not yet taken until none is left.
DWORD WINAPI DeleteBackupsInTurn(void* parameter) {
    BackupsToDelete& work = *static_cast<BackupsToDelete*>(parameter);
    // Each thread takes a distinct index. With 3 backups and 2 threads, indices 0, 1 and 2 go out
    // once each; the next values taken are 3 and 4, and both threads stop.
    for (std::size_t i = work.next++; i < work.backups.size(); i = work.next++) {
        MadeBackup& backup = work.backups[i];
        if (backup.open) {
            // Marks the still-open file for deletion through its own handle; closing the handle
            // then removes it without opening its path again.
            FILE_DISPOSITION_INFO dispose{TRUE};
            (void)SetFileInformationByHandle(backup.open.get(), FileDispositionInfo, &dispose, sizeof(dispose));
            backup.open.reset();
        } else {
            (void)DeleteFileW(shell::Utf16(BackupPath(work.backupFolder, backup.number)).c_str());
        }
    }
    return 0;
}

void RemoveWideTree(const std::wstring& folder, Contents files) {
    std::vector<std::wstring> folders, found;
    WIN32_FIND_DATAW item;
    UniqueFindHandle search(FindFirstFileW((folder + L"\\*").c_str(), &item));
    if (search) {
        do {
            const std::wstring name = item.cFileName;
            // A reparse point, whether a file link or a folder link, is neither collected nor
            // recursed into.
            if (item.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
            if (!(item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                found.push_back(folder + L"\\" + name);
            else if (name != L"." && name != L"..")
                folders.push_back(folder + L"\\" + name);
        } while (FindNextFileW(search.get(), &item));
    }
    // The search handle is closed before recursing, so open handles do not pile up with depth and
    // this folder is not held open when it is removed.
    search.reset();
    // With Contents::Kept the files stay, so RemoveDirectoryW fails on any folder holding them and
    // only empty folders go.
    if (files == Contents::Deleted)
        for (const std::wstring& file : found) (void)shell::DeleteFileClearingReadOnly(file);
    for (const std::wstring& below : folders) RemoveWideTree(below, files);
    (void)RemoveDirectoryW(folder.c_str());
}

}  // namespace

std::string MakeRunBackupFolder(const std::string& installFolder) {
    // Unique enough to be free at the first try almost always; the folder's making tells.
    const unsigned long long stamp = GetTickCount64() ^ (uint64_t{GetCurrentProcessId()} << 40);
    // Tries up to 16 consecutive stamps, for example backup-1a2b, then backup-1a2c. Any error
    // other than "already exists" gives up at once, and an empty name means no folder was made.
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
        char name[48];
        (void)std::snprintf(name, sizeof name, "%s-%llx", kBackupPrefix, stamp + attempt);
        if (CreateDirectoryW(shell::Utf16(BackupFolder(installFolder, name)).c_str(), nullptr)) return name;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

void RemoveLeftoverBackups(const std::string& installFolder) {
    const std::wstring data = shell::Utf16(InstallDataFolder(installFolder));
    // An empty converted path, or a data folder that is a link, means nothing is removed.
    if (data.empty() || IsLink(InstallDataFolder(installFolder))) return;
    std::vector<std::wstring> leftovers;
    WIN32_FIND_DATAW item;
    const UniqueFindHandle search(FindFirstFileW((data + L"\\*").c_str(), &item));
    // Matching folders are only collected during the search; they are removed in a second pass.
    for (bool more = static_cast<bool>(search); more; more = FindNextFileW(search.get(), &item))
        if ((item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(item.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
            IsBackupName(item.cFileName))
            leftovers.push_back(data + L"\\" + item.cFileName);
    for (const std::wstring& folder : leftovers) RemoveWideTree(folder, Contents::Deleted);
}

std::string LinkInDataFolder(const std::string& installFolder) {
    const std::string data = InstallDataFolder(installFolder);
    if (IsLink(data)) return data;
    WIN32_FIND_DATAW item;
    const UniqueFindHandle search(FindFirstFileW((shell::Utf16(data) + L"\\*").c_str(), &item));
    // Looks only at the data folder's direct entries; the first reparse point found is returned by
    // its full path.
    for (bool more = static_cast<bool>(search); more; more = FindNextFileW(search.get(), &item))
        if (item.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return data + "\\" + shell::Utf8(item.cFileName);
    return {};
}

void DeleteBackups(const std::string& backupFolder, std::vector<MadeBackup>& backups) {
    BackupsToDelete work{backupFolder, backups};
    // A wait with no timeout on a thread of our own does not fail.
    (void)shell::RunOnThreads(DeleteBackupsInTurn, &work, std::min(backups.size(), kDeletingThreads));
    // Destroys every MadeBackup; handles were already reset by the threads.
    backups.clear();
    // The group folders, and any backup a delete above left.
    RemoveTree(backupFolder, Contents::Deleted);
}

void RemoveTree(const std::string& folder, Contents files) {
    const std::wstring wide = shell::Utf16(folder);
    // A path that fails to convert to UTF-16, or a top folder that is a link, leaves everything in
    // place.
    if (!wide.empty() && !IsLink(folder)) RemoveWideTree(wide, files);
}

}  // namespace installer
