#include "installer/engine/bookkeeping/journal.h"
#include "installer/engine/bookkeeping/bookkeeping_text.h"
#include "installer/engine/bookkeeping/backups.h"
#include "installer/engine/bookkeeping/format.h"
#include "installer/engine/bookkeeping/durable_file.h"
#include "installer/engine/folder/links.h"
#include "installer/engine/bookkeeping/record.h"

#include <windows.h>
#include <algorithm>
#include <optional>
#include <unordered_set>
#include <vector>
#include <zlib.h>

#include "services/shell/shell.h"
#include "services/shell/wide.h"

namespace installer {

namespace {

bool Exists(const std::string& path) { return GetFileAttributesW(shell::Utf16(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// The path below the install folder goes through no link, itself included.
bool Plain(const std::string& installFolder, const std::string& relative) {
    return LinkOnPath(installFolder, relative).empty();
}

LARGE_INTEGER Large(uint64_t value) {
    LARGE_INTEGER large;
    large.QuadPart = static_cast<LONGLONG>(value);
    return large;
}

// Reads exactly size bytes; false at the end of the file or on a failure.
bool ReadExactly(HANDLE file, char* bytes, DWORD size) {
    DWORD read = 0;
    return ReadFile(file, bytes, size, &read, nullptr) && read == size;
}

// The file at path opened for reading (and writing), not through a reparse
// point. Empty when it is not there.
UniqueFileHandle OpenCopiedFile(const std::string& path, DWORD access) {
    return UniqueFileHandle(CreateFileW(shell::Utf16(path).c_str(), access, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// A file with one name on the disk, no reparse point: a write into it stays in the folder.
bool OneNameOnTheDisk(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
           information.nNumberOfLinks == 1 &&
           !(information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY));
}

bool Missing(const std::string& path) {
    return GetFileAttributesW(shell::Utf16(path).c_str()) == INVALID_FILE_ATTRIBUTES &&
           (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND);
}

// The CRC-32 of length bytes of copies at offset; nothing when they cannot all be read.
std::optional<uint32_t> CopyCrc(HANDLE copies, uint64_t offset, uint64_t length) {
    if (!SetFilePointerEx(copies, Large(offset), nullptr, FILE_BEGIN)) return std::nullopt;
    std::vector<char> bytes(static_cast<std::size_t>(std::min<uint64_t>(length, 1 << 20)));
    uLong crc = crc32_z(0, nullptr, 0);
    for (uint64_t left = length; left > 0;) {
        const DWORD want = static_cast<DWORD>(std::min<uint64_t>(left, bytes.size()));
        if (!ReadExactly(copies, bytes.data(), want)) return std::nullopt;
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), want);
        left -= want;
    }
    return static_cast<uint32_t>(crc);
}

// Before anything is written back: every copy that carries its CRC still
// matches it (a copy damaged on the disk would be written over a good file
// with no way back), and no file that is there would be written through a
// link. Done when all is well; else what is wrong, and where.
Settled CheckCopied(const std::string& installFolder, const std::string& copiesPath, const std::vector<JournalCopy>& copied,
                    std::string* where) {
    if (copied.empty()) return Settled::Done;
    const UniqueFileHandle copies(CreateFileW(shell::Utf16(copiesPath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    for (const JournalCopy& c : copied) {
        const std::string path = installFolder + "\\" + c.path;
        if (!Missing(path)) {
            const UniqueFileHandle file = OpenCopiedFile(path, GENERIC_READ);
            if (file && !OneNameOnTheDisk(file.get())) {
                *where = path;
                return Settled::Link;
            }
        }
        if (c.checked && copies && CopyCrc(copies.get(), c.file.offset, c.file.length) != c.file.crc) {
            *where = copiesPath;
            return Settled::Damaged;
        }
    }
    return Settled::Done;
}

// Puts the file at path back as it was copied, and makes it durable. A file
// that is not there is left so: the run writes over a copied file and never
// deletes it, so a missing one is not the run's doing. A file that the run
// never wrote over is left untouched: setting its times again would round them
// to what the system reports.
bool PutBack(HANDLE copies, const JournalCopy& copied, const std::string& path) {
    const CopiedFile& was = copied.file;
    if (Missing(path)) return true;
    const UniqueFileHandle file = OpenCopiedFile(path, GENERIC_READ | GENERIC_WRITE);
    LARGE_INTEGER size{};
    if (!file || !OneNameOnTheDisk(file.get()) || !GetFileSizeEx(file.get(), &size) ||
        !SetFilePointerEx(copies, Large(was.offset), nullptr, FILE_BEGIN))
        return false;
    std::vector<char> expected(static_cast<std::size_t>(std::min<uint64_t>(was.length, 1 << 20)));
    std::vector<char> found(expected.size());
    bool same = static_cast<uint64_t>(size.QuadPart) == was.length;
    for (uint64_t left = was.length; same && left > 0;) {
        const DWORD want = static_cast<DWORD>(std::min<uint64_t>(left, expected.size()));
        if (!ReadExactly(copies, expected.data(), want)) return false;
        same = ReadExactly(file.get(), found.data(), want) && std::equal(found.begin(), found.begin() + want, expected.begin());
        left -= want;
    }
    if (!same) {
        if (!SetFilePointerEx(copies, Large(was.offset), nullptr, FILE_BEGIN) ||
            !SetFilePointerEx(file.get(), Large(0), nullptr, FILE_BEGIN))
            return false;
        for (uint64_t left = was.length; left > 0;) {
            const DWORD want = static_cast<DWORD>(std::min<uint64_t>(left, expected.size()));
            DWORD wrote = 0;
            if (!ReadExactly(copies, expected.data(), want) ||
                !WriteFile(file.get(), expected.data(), want, &wrote, nullptr) || wrote != want)
                return false;
            left -= want;
        }
        if (!SetEndOfFile(file.get())) return false;
    }
    FILE_BASIC_INFO basic{};
    basic.CreationTime = Large(was.creation);
    basic.LastWriteTime = Large(was.lastWrite);
    basic.LastAccessTime = Large(was.lastAccess);
    basic.FileAttributes = was.attributes;
    FILE_BASIC_INFO now{};
    if (!GetFileInformationByHandleEx(file.get(), FileBasicInfo, &now, sizeof(now))) return false;
    if (same && now.CreationTime.QuadPart == basic.CreationTime.QuadPart &&
        now.LastWriteTime.QuadPart == basic.LastWriteTime.QuadPart &&
        now.LastAccessTime.QuadPart == basic.LastAccessTime.QuadPart && now.FileAttributes == basic.FileAttributes)
        return true;
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;  // zero would leave them as they are
    // Durable before the journal that could write it back again goes.
    return SetFileInformationByHandle(file.get(), FileBasicInfo, &basic, sizeof(basic)) &&
           (same || FlushFileBuffers(file.get()));
}

// Every copied file written back, last first. False when one could not be.
bool PutBackCopied(const std::string& installFolder, const std::string& backups, const std::vector<JournalCopy>& copied) {
    if (copied.empty()) return true;
    const std::string copiesPath = BackupCopiesPath(backups);
    if (!Plain(installFolder, copiesPath.substr(installFolder.size() + 1))) return false;
    const UniqueFileHandle copies(CreateFileW(shell::Utf16(copiesPath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    bool all = static_cast<bool>(copies);
    for (auto it = copied.rbegin(); copies && it != copied.rend(); ++it)
        if (!Plain(installFolder, it->path) || !PutBack(copies.get(), *it, installFolder + "\\" + it->path)) all = false;
    return all;
}

Settled Undo(const std::string& installFolder, const JournalContents& journal, std::string* where) {
    const std::string backups = BackupFolder(installFolder, journal.backups);
    if (const Settled checked = CheckCopied(installFolder, BackupCopiesPath(backups), journal.copied, where);
        checked != Settled::Done)
        return checked;
    std::unordered_set<std::string> moved;
    for (const JournalMove& m : journal.moved) moved.insert(PathKey(m.path));
    for (const JournalCopy& c : journal.copied) moved.insert(PathKey(c.path));
    for (auto it = journal.made.rbegin(); it != journal.made.rend(); ++it) {
        const std::string path = installFolder + "\\" + it->second;
        if (!Plain(installFolder, it->second)) continue;
        if (it->first)
            (void)RemoveDirectoryW(shell::Utf16(path).c_str());
        else if (!moved.count(PathKey(it->second)))
            (void)shell::DeleteFileClearingReadOnly(path);
    }
    bool restored = true;
    for (auto it = journal.moved.rbegin(); it != journal.moved.rend(); ++it) {
        const std::string backup = BackupPath(backups, it->backup);
        // Without its backup the file was never moved: what is at its path is the user's own.
        if (!Plain(installFolder, backup.substr(installFolder.size() + 1)) || !Exists(backup)) continue;
        const std::string path = installFolder + "\\" + it->path;
        if (!Plain(installFolder, it->path)) {
            restored = false;
            continue;
        }
        (void)shell::DeleteFileClearingReadOnly(path);
        if (!MoveFileExW(shell::Utf16(backup).c_str(), shell::Utf16(path).c_str(), MOVEFILE_WRITE_THROUGH)) {
            restored = false;
            continue;
        }
        (void)SetFileAttributesW(shell::Utf16(path).c_str(), it->attributes);
    }
    if (!PutBackCopied(installFolder, backups, journal.copied)) restored = false;
    if (!restored) return Settled::NotRestored;
    (void)DeleteFileW(shell::Utf16(NewRecordPath(installFolder)).c_str());
    if (!DeleteFileW(shell::Utf16(JournalPath(installFolder)).c_str())) return Settled::NotRestored;
    // Needed until the journal has gone: a settle cut off before retries from them.
    if (const std::string copies = BackupCopiesPath(backups); Plain(installFolder, copies.substr(installFolder.size() + 1)))
        (void)DeleteFileW(shell::Utf16(copies).c_str());
    RemoveTree(backups, Contents::Kept);
    if (journal.madeFolder)
        RemoveTree(installFolder, Contents::Kept);
    else
        (void)RemoveDirectoryW(shell::Utf16(InstallDataFolder(installFolder)).c_str());  // gone unless a record is kept there
    return Settled::Done;
}

Settled Finish(const std::string& installFolder, const JournalContents& journal) {
    if (Exists(NewRecordPath(installFolder)) && !ReplaceInstallRecord(installFolder))
        return Settled::NotRestored;
    for (auto it = journal.stale.rbegin(); it != journal.stale.rend(); ++it) {
        const std::string path = installFolder + "\\" + it->second;
        if (!Plain(installFolder, it->second)) continue;
        if (it->first)
            (void)RemoveDirectoryW(shell::Utf16(path).c_str());  // a folder the user keeps files in stays
        else
            (void)shell::DeleteFileClearingReadOnly(path);
    }
    // The backups are not needed any more, but they stay: deleting them is the slowest part of an
    // upgrade, which the run does once its program has started (InstallTransaction::RemoveBackups). Once
    // the journal is gone no journal names them, and whoever prepares the folder next deletes what is
    // left (RemoveLeftoverBackups).
    return DeleteFileW(shell::Utf16(JournalPath(installFolder)).c_str()) ? Settled::Done : Settled::NotRestored;
}

}  // namespace

bool JournalWriter::Open(const std::string& installFolder, bool madeFolder) {
    if (!MakeInstallDataFolder(installFolder)) return false;
    file_.reset(CreateFileW(shell::Utf16(JournalPath(installFolder)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    return file_ && Append(JournalHead(madeFolder));
}

bool JournalWriter::Append(const std::string& lines) {
    DWORD wrote = 0;
    return file_ && WriteFile(file_.get(), lines.data(), static_cast<DWORD>(lines.size()), &wrote, nullptr) &&
           wrote == lines.size() && FlushFileBuffers(file_.get());
}

bool HasJournal(const std::string& installFolder) { return Exists(JournalPath(installFolder)); }

Settled SettleJournal(const std::string& installFolder, std::string* where) {
    std::string ignored;
    if (!where) where = &ignored;
    if (!HasJournal(installFolder)) return Settled::Done;
    std::optional<std::string> text = ReadWholeFile(JournalPath(installFolder));
    if (!text) return Settled::NotRestored;
    if (FirstLine(*text) == kJournalHeaderCp936) {
        text = Cp936LinesInUtf8(*text);
        if (!text) return Settled::Damaged;
    }
    const std::optional<JournalContents> journal = ParseJournal(installFolder, InstallDataFolder(installFolder), *text);
    if (!journal) {
        *where = JournalPath(installFolder);
        return Settled::Damaged;
    }
    return journal->committed ? Finish(installFolder, *journal) : Undo(installFolder, *journal, where);
}

}  // namespace installer
