#include "installer/engine/transaction.h"
#include "installer/engine/bookkeeping/bookkeeping_text.h"
#include "installer/engine/hold_point.h"
#include "installer/engine/bookkeeping/backups.h"
#include "installer/engine/folder/bookkeeping_owner.h"
#include "installer/engine/folder/security.h"
#include "installer/engine/finish_steps.h"

#include <windows.h>
#include <unordered_set>

#include "services/shell/handle.h"
#include "services/shell/shell.h"
#include "services/unpack/name_rules.h"
#include "services/unpack/folder_path.h"
#include "services/shell/wide.h"

namespace installer {

namespace {

// Entries are named in the journal a batch at a time, each batch before its
// first entry is written: one flushed write per batch, none per file. Each
// flush waits for the disk, so the batches double from 256: a payload of n
// entries costs about log2(n / 256) flushes. A batch holds open each file it
// copied for an overwrite until its entry is written, so batches stop growing
// at 2,048.
constexpr uint32_t kFirstBatch = 256;
constexpr uint32_t kLargestBatch = 2048;

// A backup stays open from its move until the run ends, so that deleting it
// needs no second lookup of its path. Past this many the rest are closed:
// under Wine every open file holds a descriptor in the program and one in the
// wineserver, which hosts limit, and a run that runs out of them fails.
// Measured side by side, holding 16,384 deleted no faster than 4,096.
constexpr std::size_t kMostOpenBackups = 4096;

unpack::FileTime Ticks(const FILETIME& time) { return (uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime; }

// Sets the open file's last-access time, and nothing else.
void SetAccessTime(HANDLE file, unpack::FileTime time) {
    FILE_BASIC_INFO info{};  // zero: unchanged
    info.LastAccessTime.QuadPart = static_cast<LONGLONG>(time);
    (void)SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof(info));
}

}  // namespace

InstallTransaction::InstallTransaction(std::string folder, std::vector<unpack::ListedEntry> entries,
                                       RunStop* stop)
    : folder_(std::move(folder)), entries_(std::move(entries)), stop_(stop), links_(folder_) {
    const std::vector<RecordedItem> items = RecordOf(entries_, folder_);
    relative_.reserve(items.size());
    for (const RecordedItem& item : items) relative_.push_back(item.path);
}

bool InstallTransaction::Begin(RunFailure* failure) {
    const bool made = !unpack::PathExists(folder_);
    if (made && !MakeInstallFolder(folder_)) return false;
    if (!made) ListExisting();
    elevated_ = RunsElevated();
    if (elevated_) user_ = RunningUserSid();
    begun_ = journal_.Open(folder_, made) && (made || StartBackups());
    if (!begun_) {
        // Nothing but the bookkeeping was made: the journal names what there is to undo.
        *failure = UnpackFailure(unpack::Failure::FileNotWritten, InstallDataFolder(folder_));
        journal_.Close();
        (void)SettleJournal(folder_);
    }
    return begun_;
}

// The run's own backup folder, named in the journal before anything is moved into it.
bool InstallTransaction::StartBackups() {
    const std::string name = MakeRunBackupFolder(folder_);
    if (name.empty()) return false;
    backupFolder_ = BackupFolder(folder_, name);
    // Without its copies file the run moves every file it replaces.
    copies_.reset(CreateFileW(shell::Utf16(BackupCopiesPath(backupFolder_)).c_str(), GENERIC_WRITE | READ_CONTROL, 0,
                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (copies_) ownSecurity_ = OwnerAndDacl(copies_.get());
    return journal_.Append(BackupFolderLine(name));
}

// What is in the install folder and in each of the payload's folders, one
// listing per folder: which entries replace a file, and its attributes. A
// folder reached through a link is not listed: its entries are refused.
void InstallTransaction::ListExisting() {
    std::vector<std::string> folders{""};
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].folder && entries_[i].usable) folders.push_back(relative_[i]);
    for (const std::string& relative : folders) {
        if (!links_.FirstLink(relative, true).empty()) continue;
        const std::string prefix = relative.empty() ? std::string() : relative + "\\";
        WIN32_FIND_DATAW found;
        UniqueFindHandle search(FindFirstFileW(shell::Utf16(folder_ + "\\" + prefix + "*").c_str(), &found));
        if (!search) continue;
        do {
            const std::string name = shell::Utf8(found.cFileName);
            if (name != "." && name != "..")
                existing_[PathKey(prefix + name)] = {found.dwFileAttributes,
                                                     (uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow,
                                                     Ticks(found.ftLastWriteTime), Ticks(found.ftLastAccessTime)};
        } while (FindNextFileW(search.get(), &found));
    }
}

// Names the batch's entries; the files it will write over are copied now, and
// the copies made durable before the journal names them: from then on, until
// the run ends, the journal can put each back, whatever is written over it.
bool InstallTransaction::JournalBatch(uint32_t first) {
    const uint32_t batch = std::clamp(first, kFirstBatch, kLargestBatch);
    const uint32_t end = static_cast<uint32_t>(std::min<std::size_t>(uint64_t{first} + batch, entries_.size()));
    const uint64_t copiedBefore = copied_;
    std::string lines;
    for (uint32_t i = first; i < end; ++i) {
        // The unpack stops at an entry it refuses: nothing after it is written.
        if (!entries_[i].usable || InDataFolder(relative_[i])) break;
        const auto there = existing_.find(PathKey(relative_[i]));
        if (there == existing_.end())
            lines += entries_[i].folder ? MadeFolderLine(relative_[i]) : MadeFileLine(relative_[i]);
        else if (!entries_[i].folder && !(there->second.attributes & FILE_ATTRIBUTE_DIRECTORY))
            lines += CopyOrMove(i, there->second);
    }
    journaled_ = end;
    if (copied_ != copiedBefore && !FlushFileBuffers(copies_.get())) return false;
    return journal_.Append(lines);
}

// The journal's line for a file that entry index replaces: copied for an
// overwrite when it may be, or else to be moved into a backup at its entry.
std::string InstallTransaction::CopyOrMove(uint32_t index, const ListedFile& listed) {
    if (copies_ && !copiesFailed_ && listed.size <= kLargestOverwritten) {
        // A copies file that could not take a file's bytes (a full disk) takes no more; what it holds stays.
        std::optional<HeldOverwrite> held =
            CopyForOverwrite(entries_[index].path, copies_.get(), copied_, ownSecurity_, &copiesFailed_);
        if (held) {
            copied_ += held->copied.length;
            const std::string line = CopiedLine(held->copied, relative_[index]);
            overwrites_.emplace(index, std::make_pair(std::move(*held), listed));
            return line;
        }
    }
    moves_[index] = {backups_, listed};
    return MovedLine(backups_++, listed.attributes, relative_[index]);
}

// Opened for writing, as the write of the entry would be, so that a file in
// use refuses here as it would there; then kept when it already is the entry
// (named in the journal as moved, it has no backup: undoing leaves it), or
// renamed into its backup.
unpack::EntryAnswer InstallTransaction::MoveAside(uint32_t index, const unpack::EntryInfo& entry) {
    const std::string path = entries_[index].path;
    const auto& [backup, listed] = moves_[index];
    const uint32_t attributes = listed.attributes;
    const bool maybeSame = MayBeEntry(listed, entry);
    const DWORD access = GENERIC_WRITE | DELETE | (maybeSame ? GENERIC_READ | READ_CONTROL : 0);
    const auto open = [&] {
        return UniqueFileHandle(
            CreateFileW(shell::Utf16(path).c_str(), access, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    };
    UniqueFileHandle file = open();
    bool reset = false;
    if (!file && GetLastError() == ERROR_ACCESS_DENIED && (attributes & FILE_ATTRIBUTE_READONLY)) {
        reset = SetFileAttributesW(shell::Utf16(path).c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
        if (reset) file = open();
    }
    const DWORD error = file ? ERROR_SUCCESS : GetLastError();
    // Only a file on the disk is moved; the entry is written into anything else (a pipe, a device) as it is.
    if (file && GetFileType(file.get()) != FILE_TYPE_DISK) return {};
    // A CRC-32 can be forged: an elevated run keeps no file that another user could have planted.
    const bool same = file && maybeSame && TrustsOwner(elevated_, elevated_ ? OwnerOf(file.get()) : std::wstring(), user_) &&
                      HoldsEntryData(file.get(), entry);
    // Kept or moved, the file is left as it was listed: the comparison reads it, and so does Wine's file
    // type query, which moves its access time.
    if (file) SetAccessTime(file.get(), listed.lastAccess);
    if (same) return {unpack::Failure::None, true};
    if (file && MakeBackupGroup(backup) && shell::RenameOpenFile(file.get(), BackupPath(backupFolder_, backup), true)) {
        if (madeBackups_.size() >= kMostOpenBackups) file.reset();
        madeBackups_.push_back({backup, std::move(file)});
        return {};
    }
    // Opened, the file refused its move into the backup: that refusal is the one to tell.
    const DWORD refusal = file ? GetLastError() : error;
    file.reset();
    if (reset) (void)SetFileAttributesW(shell::Utf16(path).c_str(), attributes);
    unpack::EntryAnswer refused;
    refused.failure = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? unpack::Failure::FileInUse
                                                                                         : unpack::Failure::FileNotWritten;
    refused.systemError = refusal;
    return refused;
}

// The file copied in the entry's batch: kept when it already is the entry,
// else handed to the unpack to be written over from its start.
unpack::EntryAnswer InstallTransaction::Overwrite(uint32_t index, const unpack::EntryInfo& entry) {
    auto node = overwrites_.extract(index);
    auto& [held, listed] = node.mapped();
    if (MayBeEntry(listed, entry) && held.copied.length == entry.uncompressedSize && held.copied.crc == entry.crc)
        return {unpack::Failure::None, true};
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(entry.uncompressedSize);
    // Cut only when the entry is shorter: what it writes replaces the rest.
    if (!SetFilePointerEx(held.file.get(), LARGE_INTEGER{}, nullptr, FILE_BEGIN) ||
        (entry.uncompressedSize < held.copied.length &&
         !SetFileInformationByHandle(held.file.get(), FileEndOfFileInfo, &end, sizeof(end))))
        return {unpack::Failure::FileNotWritten};
    unpack::EntryAnswer answer;
    answer.into = std::move(held.file);
    return answer;
}

// Backups are numbered in the order they are made, so each group's folder is
// made once, before its first backup.
bool InstallTransaction::MakeBackupGroup(uint32_t backup) {
    if (madeGroups_ > BackupGroup(backup)) return true;
    const std::string group = BackupGroupFolder(backupFolder_, backup);
    if (!CreateDirectoryW(shell::Utf16(group).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    madeGroups_ = BackupGroup(backup) + 1;
    return true;
}

unpack::EntryAnswer InstallTransaction::BeforeEntry(uint32_t index, const unpack::EntryInfo& entry) {
    if (!begun_) return {};
    if (stop_ && stop_->Requested()) return {unpack::Failure::Stopped};
    // The list and the unpack read one archive: an entry beyond the list is one the list could not read.
    if (index >= entries_.size()) return {unpack::Failure::EntryUnreadable};
    if (InDataFolder(relative_[index])) return {unpack::Failure::UnsafeName};
    // Nothing is written, moved or listed through a link: one found where the entry goes ends the run.
    const auto there = existing_.find(PathKey(relative_[index]));
    if (!links_.FirstLink(relative_[index], false).empty() ||
        (there != existing_.end() && (there->second.attributes & FILE_ATTRIBUTE_REPARSE_POINT))) {
        refusal_ = InstallerFailure::LinkInFolder;
        return {unpack::Failure::Refused};
    }
    if (index >= journaled_ && !JournalBatch(index)) return {unpack::Failure::FileNotWritten};
    if (overwrites_.count(index)) return Overwrite(index, entry);
    return moves_.count(index) ? MoveAside(index, entry) : unpack::EntryAnswer{};
}

bool InstallTransaction::Commit() {
    // The one point that decides the run: a stop before it undoes the run, one after it lets it finish.
    if (stop_) {
        HoldAt(HoldPoint::BeforeComplete);
        if (!stop_->Complete()) return false;
        HoldAt(HoldPoint::AfterComplete);
    }
    if (!begun_) return WriteInstallRecord(folder_, RecordOf(entries_, folder_));
    const std::vector<RecordedItem> items = RecordOf(entries_, folder_);
    std::string stale;
    if (const std::optional<std::vector<RecordedItem>> previous = ReadInstallRecord(folder_)) {
        std::unordered_set<std::string> kept;
        for (const RecordedItem& item : items) kept.insert(PathKey(item.path));
        for (const RecordedItem& item : *previous)
            if (!kept.count(PathKey(item.path)) && !InDataFolder(item.path))
                stale += StaleLine(item.folder, item.path);
    }
    if (!WriteNewInstallRecord(folder_, items) || !journal_.Append(stale + CommitLine())) return false;
    journal_.Close();
    copies_.reset();
    begun_ = false;
    committed_ = true;
    (void)SettleJournal(folder_);  // what it cannot finish now, the next run finishes
    return true;
}

void InstallTransaction::RemoveBackups() {
    if (committed_ && !backupFolder_.empty()) DeleteBackups(backupFolder_, madeBackups_);
}

void InstallTransaction::RollBack() {
    // Undoing renames each backup back and writes each copy back by its path: none may still be open.
    madeBackups_.clear();
    overwrites_.clear();
    copies_.reset();
    if (!begun_) return;
    journal_.Close();
    begun_ = false;
    (void)SettleJournal(folder_);
}

}  // namespace installer
