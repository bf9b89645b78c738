#include "installer/engine/bookkeeping/journal.h"
#include "installer/engine/bookkeeping/bookkeeping_text.h"
#include "installer/engine/bookkeeping/backups.h"
#include "installer/engine/bookkeeping/format.h"
#include "installer/engine/bookkeeping/durable_file.h"
#include "installer/engine/folder/links.h"
#include "installer/engine/bookkeeping/record.h"
#include "installer/engine/bookkeeping/read_path.h"

#include <windows.h>
#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_set>
#include <vector>

#include "services/shell/shell.h"
#include "services/shell/wide.h"

namespace installer {

namespace {

char Kind(JournalKind kind) { return static_cast<char>(kind); }

// A line of a kind that stands alone (R, C), and one of a kind followed by a blank and the rest.
std::string Line(JournalKind kind) { return std::string(1, Kind(kind)) + "\r\n"; }
std::string Line(JournalKind kind, const std::string& rest) { return std::string(1, Kind(kind)) + " " + rest + "\r\n"; }

// A kind this reader knows.
bool Known(char kind) {
    for (const JournalKind known : {JournalKind::MadeInstallFolder, JournalKind::MadeFile, JournalKind::MadeFolder,
                                    JournalKind::Moved, JournalKind::StaleFile, JournalKind::StaleFolder,
                                    JournalKind::Committed, JournalKind::BackupFolder})
        if (kind == Kind(known)) return true;
    return false;
}

struct Moved {
    uint32_t backup = 0;
    uint32_t attributes = 0;
    std::string path;
};

struct Copied {
    CopiedFile file;
    std::string path;
};

struct Journal {
    std::string backups = "backup";  // the folder of its backups; an earlier version's journal names none
    bool madeFolder = false;
    bool committed = false;
    std::vector<std::pair<bool, std::string>> made;  // (folder, path), in order
    std::vector<Moved> moved;
    std::vector<Copied> copied;
    std::vector<std::pair<bool, std::string>> stale;
};

// The copied form of a backup line starts with this after the kind and its blank.
constexpr char kCopiedMark = '@';

template <typename Number>
bool ReadNumber(const std::string& line, std::size_t& at, Number& value) {
    const char* end = line.data() + line.size();
    const auto [next, error] = std::from_chars(line.data() + at, end, value);
    if (error != std::errc() || next == end || *next != ' ') return false;
    at = static_cast<std::size_t>(next - line.data()) + 1;
    return true;
}

// A line cut off by the end of the file was being written when the run
// ended: the change it names was not begun, so it is left out. A line of a
// kind this reader knows that is not in its form, and any path that breaks the
// folder's rules, makes the journal damaged: what lies in the folder can be
// changed by others. A line of a kind it does not know is skipped.
std::optional<Journal> ParseJournal(const std::string& installFolder, const std::string& text) {
    Journal journal;
    std::size_t at = text.find('\n');
    if (at == std::string::npos) return journal;
    for (++at; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() == 1 && line[0] == Kind(JournalKind::MadeInstallFolder)) {
            journal.madeFolder = true;
            continue;
        }
        if (line.size() == 1 && line[0] == Kind(JournalKind::Committed)) {
            journal.committed = true;
            continue;
        }
        if (line.size() < 3 || line[1] != ' ') {
            if (Known(line.empty() ? '\0' : line[0])) return std::nullopt;
            continue;  // a kind of a later version: skipped (format.h)
        }
        const std::string rest = line.substr(2);
        switch (static_cast<JournalKind>(line[0])) {
        case JournalKind::MadeFile:
        case JournalKind::MadeFolder:
        case JournalKind::StaleFile:
        case JournalKind::StaleFolder: {
            std::optional<std::string> path = PathReadFromFolder(installFolder, rest);
            if (!path) return std::nullopt;
            const JournalKind kind = static_cast<JournalKind>(line[0]);
            auto& list = kind == JournalKind::MadeFile || kind == JournalKind::MadeFolder ? journal.made : journal.stale;
            list.emplace_back(kind == JournalKind::MadeFolder || kind == JournalKind::StaleFolder, std::move(*path));
            break;
        }
        case JournalKind::BackupFolder: {
            // One part, directly in the data folder.
            const std::optional<std::string> name = PathReadFromFolder(InstallDataFolder(installFolder), rest);
            if (!name || name->find('\\') != std::string::npos) return std::nullopt;
            journal.backups = *name;
            break;
        }
        case JournalKind::Moved: {
            if (line[2] == kCopiedMark) {
                Copied copied;
                CopiedFile& file = copied.file;
                std::size_t from = 3;
                if (!ReadNumber(line, from, file.offset) || !ReadNumber(line, from, file.length) ||
                    !ReadNumber(line, from, file.attributes) || !ReadNumber(line, from, file.creation) ||
                    !ReadNumber(line, from, file.lastWrite) || !ReadNumber(line, from, file.lastAccess))
                    return std::nullopt;
                std::optional<std::string> path = PathReadFromFolder(installFolder, line.substr(from));
                if (!path) return std::nullopt;
                copied.path = std::move(*path);
                journal.copied.push_back(std::move(copied));
                break;
            }
            Moved moved;
            std::size_t from = 2;
            if (!ReadNumber(line, from, moved.backup) || !ReadNumber(line, from, moved.attributes)) return std::nullopt;
            std::optional<std::string> path = PathReadFromFolder(installFolder, line.substr(from));
            if (!path) return std::nullopt;
            moved.path = std::move(*path);
            journal.moved.push_back(std::move(moved));
            break;
        }
        default: break;  // a kind of a later version: skipped (format.h)
        }
    }
    return journal;
}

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

// Puts the file at path back as it was copied, made anew when a failed write
// deleted it. A file that the run never wrote over is left untouched: setting
// its times again would round them to what the system reports.
bool PutBack(HANDLE copies, const Copied& copied, const std::string& path) {
    const CopiedFile& was = copied.file;
    const UniqueFileHandle file(CreateFileW(shell::Utf16(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.get(), &size) || !SetFilePointerEx(copies, Large(was.offset), nullptr, FILE_BEGIN))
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
    return SetFileInformationByHandle(file.get(), FileBasicInfo, &basic, sizeof(basic));
}

// Every copied file written back, last first. False when one could not be.
bool PutBackCopied(const std::string& installFolder, const std::string& backups, const std::vector<Copied>& copied) {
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

Settled Undo(const std::string& installFolder, const Journal& journal) {
    std::unordered_set<std::string> moved;
    for (const Moved& m : journal.moved) moved.insert(PathKey(m.path));
    for (const Copied& c : journal.copied) moved.insert(PathKey(c.path));
    for (auto it = journal.made.rbegin(); it != journal.made.rend(); ++it) {
        const std::string path = installFolder + "\\" + it->second;
        if (!Plain(installFolder, it->second)) continue;
        if (it->first)
            (void)RemoveDirectoryW(shell::Utf16(path).c_str());
        else if (!moved.count(PathKey(it->second)))
            (void)shell::DeleteFileClearingReadOnly(path);
    }
    bool restored = true;
    const std::string backups = BackupFolder(installFolder, journal.backups);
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

Settled Finish(const std::string& installFolder, const Journal& journal) {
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
    return file_ && Append(std::string(kJournalHeader) + "\r\n" + (madeFolder ? Line(JournalKind::MadeInstallFolder) : ""));
}

bool JournalWriter::Append(const std::string& lines) {
    DWORD wrote = 0;
    return file_ && WriteFile(file_.get(), lines.data(), static_cast<DWORD>(lines.size()), &wrote, nullptr) &&
           wrote == lines.size() && FlushFileBuffers(file_.get());
}

std::string MadeFileLine(const std::string& path) { return Line(JournalKind::MadeFile, path); }
std::string MadeFolderLine(const std::string& path) { return Line(JournalKind::MadeFolder, path); }
std::string MovedLine(uint32_t backup, uint32_t attributes, const std::string& path) {
    return Line(JournalKind::Moved, std::to_string(backup) + " " + std::to_string(attributes) + " " + path);
}
std::string CopiedLine(const CopiedFile& copied, const std::string& path) {
    return Line(JournalKind::Moved, kCopiedMark + std::to_string(copied.offset) + " " + std::to_string(copied.length) +
                                        " " + std::to_string(copied.attributes) + " " + std::to_string(copied.creation) +
                                        " " + std::to_string(copied.lastWrite) + " " +
                                        std::to_string(copied.lastAccess) + " " + path);
}
std::string StaleLine(bool folder, const std::string& path) {
    return Line(folder ? JournalKind::StaleFolder : JournalKind::StaleFile, path);
}
std::string CommitLine() { return Line(JournalKind::Committed); }

std::string BackupFolderLine(const std::string& name) { return Line(JournalKind::BackupFolder, name); }

bool HasJournal(const std::string& installFolder) { return Exists(JournalPath(installFolder)); }

Settled SettleJournal(const std::string& installFolder) {
    if (!HasJournal(installFolder)) return Settled::Done;
    std::optional<std::string> text = ReadWholeFile(JournalPath(installFolder));
    if (!text) return Settled::NotRestored;
    if (FirstLine(*text) == kJournalHeaderCp936) {
        text = Cp936LinesInUtf8(*text);
        if (!text) return Settled::Damaged;
    }
    const std::optional<Journal> journal = ParseJournal(installFolder, *text);
    if (!journal) return Settled::Damaged;
    return journal->committed ? Finish(installFolder, *journal) : Undo(installFolder, *journal);
}

}  // namespace installer
