/*
 * Keeps a journal for a run that changes the install folder, and on a later run either rolls that
 * change back or finishes it. JournalWriter writes a header and then appends lines, each flushed
 * to disk before the call returns; the line builders give the text of those lines. SettleJournal
 * reads the journal back and parses it into a Journal. It then calls Finish when a commit line was
 * read, and Undo otherwise. Both delete the journal only as their last step, so a journal that
 * remains marks work not yet settled.
 */
#include "installer/engine/install_journal.h"
#include "installer/engine/bookkeeping_format.h"
#include "installer/engine/durable_file.h"
#include "installer/engine/install_record.h"

#include <windows.h>
#include <charconv>
#include <unordered_set>
#include <vector>

#include "services/shell/shell.h"
#include "services/shell/wide.h"
#include "services/unpack/name_rules.h"

namespace installer {

namespace {

// The enum's value is the line's first character, so writing and parsing use the same byte for
// each kind.
char Kind(JournalKind kind) { return static_cast<char>(kind); }

// A line of a kind that stands alone (R, C), and one of a kind followed by a blank and the rest.
std::string Line(JournalKind kind) { return std::string(1, Kind(kind)) + "\r\n"; }
// A line is the kind character, a blank, the rest, and CRLF.
std::string Line(JournalKind kind, const std::string& rest) { return std::string(1, Kind(kind)) + " " + rest + "\r\n"; }

// One file moved aside to a numbered backup, together with the attributes it had, so Undo can put
// it back and restore them.
struct Moved {
    uint32_t backup = 0;
    uint32_t attributes = 0;
    std::string path;
};

// madeFolder: the run made the install folder itself, so Undo may remove it. committed: a commit
// line was read.
struct Journal {
    bool madeFolder = false;
    bool committed = false;
    std::vector<std::pair<bool, std::string>> made;  // (folder, path), in order
    std::vector<Moved> moved;
    // (folder, path) pairs to delete once the run has committed, in the order they were written.
    std::vector<std::pair<bool, std::string>> stale;
};

// Reads a decimal number starting at at and moves at past the blank after it. It fails on missing
// digits, on a value past uint32, or when no blank follows. For the text "7 32 a\b.txt" after the
// kind, reading from 2 gives 7 with at 4, then 32 with at 7, where the path begins.
bool ReadNumber(const std::string& line, std::size_t& at, uint32_t& value) {
    const char* end = line.data() + line.size();
    const auto [next, error] = std::from_chars(line.data() + at, end, value);
    if (error != std::errc() || next == end || *next != ' ') return false;
    at = static_cast<std::size_t>(next - line.data()) + 1;
    return true;
}

// A line cut off by the end of the file was being written when the run
// ended: the change it names was not begun, so it is left out.
Journal ParseJournal(const std::string& text) {
    Journal journal;
    // The first line is the header and is skipped. A text with no newline gives an empty journal,
    // which settles as an uncommitted one.
    std::size_t at = text.find('\n');
    if (at == std::string::npos) return journal;
    for (++at; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // Lines are written with CRLF; a line ending in a bare LF is accepted too.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() == 1 && line[0] == Kind(JournalKind::MadeInstallFolder)) journal.madeFolder = true;
        if (line.size() == 1 && line[0] == Kind(JournalKind::Committed)) journal.committed = true;
        // Any line shorter than the kind, a blank and one character, or with no blank after the
        // kind, carries no path and is skipped.
        if (line.size() < 3 || line[1] != ' ') continue;
        const std::string rest = line.substr(2);
        // The journal is ours, but what lies in the folder can be changed: no path may lead out of it.
        const auto inside = [](const std::string& path) {
            return !path.empty() && unpack::StaysInside(path);
        };
        switch (static_cast<JournalKind>(line[0])) {
        case JournalKind::MadeFile:
        case JournalKind::MadeFolder:
            if (inside(rest)) journal.made.emplace_back(line[0] == Kind(JournalKind::MadeFolder), rest);
            break;
        case JournalKind::StaleFile:
        case JournalKind::StaleFolder:
            if (inside(rest)) journal.stale.emplace_back(line[0] == Kind(JournalKind::StaleFolder), rest);
            break;
        case JournalKind::Moved: {
            Moved moved;
            std::size_t from = 2;
            // A moved line that lacks either number, or has no blank after the second one, is
            // dropped entirely.
            if (ReadNumber(line, from, moved.backup) && ReadNumber(line, from, moved.attributes)) {
                moved.path = line.substr(from);
                if (inside(moved.path)) journal.moved.push_back(std::move(moved));
            }
            break;
        }
        default: break;  // a kind of a later version: skipped (bookkeeping_format.h)
        }
    }
    return journal;
}

// Any attributes read, for a file or a folder, count as existing; a failed read, for any reason,
// counts as absent.
bool Exists(const std::string& path) { return GetFileAttributesW(shell::Utf16(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

enum class Contents { Kept, Deleted };

// Removes the folder and every folder below it that is empty, bottom up; with
// Contents::Deleted, every file in them first.
void RemoveFolders(const std::string& folder, Contents files) {
    std::vector<std::string> folders, found;
    WIN32_FIND_DATAW item;
    UniqueFindHandle search(FindFirstFileW(shell::Utf16(folder + "\\*").c_str(), &item));
    if (search) {
        do {
            const std::string name = shell::Utf8(item.cFileName);
            // Entries are gathered first and acted on only after the search handle is closed, so
            // nothing is deleted while the listing is open.
            if (!(item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                found.push_back(folder + "\\" + name);
            else if (name != "." && name != "..")
                folders.push_back(folder + "\\" + name);
        } while (FindNextFileW(search.get(), &item));
    }
    search.reset();
    if (files == Contents::Deleted)
        for (const std::string& file : found) (void)shell::DeleteFileClearingReadOnly(file);
    // Subfolders are handled before their parent is removed, which makes the removal bottom up.
    for (const std::string& below : folders) RemoveFolders(below, files);
    (void)RemoveDirectoryW(shell::Utf16(folder).c_str());
}

bool Undo(const std::string& installFolder, const Journal& journal) {
    std::unordered_set<std::string> moved;
    // Made and moved paths are compared through PathKey, so the same file is matched across both
    // lists.
    for (const Moved& m : journal.moved) moved.insert(PathKey(m.path));
    // Newest first, so files made inside a folder are removed before that folder's turn comes.
    for (auto it = journal.made.rbegin(); it != journal.made.rend(); ++it) {
        const std::string path = installFolder + "\\" + it->second;
        if (it->first)
            (void)RemoveDirectoryW(shell::Utf16(path).c_str());
        else if (!moved.count(PathKey(it->second)))
            (void)shell::DeleteFileClearingReadOnly(path);
    }
    bool restored = true;
    for (auto it = journal.moved.rbegin(); it != journal.moved.rend(); ++it) {
        // Newest move first: if one path was moved twice, the oldest backup is the one left in
        // place.
        const std::string backup = BackupPath(installFolder, it->backup);
        // Without its backup the file was never moved: what is at its path is the user's own.
        if (!Exists(backup)) continue;
        const std::string path = installFolder + "\\" + it->path;
        (void)shell::DeleteFileClearingReadOnly(path);
        // WRITE_THROUGH makes the rename reach the disk before the next step. A failed restore is
        // remembered, but the remaining files are still tried.
        if (!MoveFileExW(shell::Utf16(backup).c_str(), shell::Utf16(path).c_str(), MOVEFILE_WRITE_THROUGH)) {
            restored = false;
            continue;
        }
        (void)SetFileAttributesW(shell::Utf16(path).c_str(), it->attributes);
    }
    // When any file was not restored, the journal and the backups it names stay for a later
    // settle.
    if (!restored) return false;
    (void)DeleteFileW(shell::Utf16(NewRecordPath(installFolder)).c_str());
    RemoveFolders(BackupFolder(installFolder), Contents::Kept);
    // The journal is deleted only after the restore and cleanup, so a stop before this line leaves
    // it to be settled again. A failed delete reports failure.
    if (!DeleteFileW(shell::Utf16(JournalPath(installFolder)).c_str())) return false;
    // The install folder goes only when this run made it, and then only its empty folders.
    if (journal.madeFolder)
        RemoveFolders(installFolder, Contents::Kept);
    else
        (void)RemoveDirectoryW(shell::Utf16(InstallDataFolder(installFolder)).c_str());  // gone unless a record is kept there
    return true;
}

bool Finish(const std::string& installFolder, const Journal& journal) {
    // The new record replaces the old one first; if that fails, the journal stays and nothing is
    // deleted.
    if (Exists(NewRecordPath(installFolder)) && !ReplaceInstallRecord(installFolder))
        return false;
    // Stale entries are removed in reverse order, so files go before their folders.
    for (auto it = journal.stale.rbegin(); it != journal.stale.rend(); ++it) {
        const std::string path = installFolder + "\\" + it->second;
        if (it->first)
            (void)RemoveDirectoryW(shell::Utf16(path).c_str());  // a folder the user keeps files in stays
        else
            (void)shell::DeleteFileClearingReadOnly(path);
    }
    // What is in the backup folder: a file the run kept as it was has no backup there.
    RemoveFolders(BackupFolder(installFolder), Contents::Deleted);
    // The journal is deleted last, and the result of that delete is the result of Finish.
    return DeleteFileW(shell::Utf16(JournalPath(installFolder)).c_str());
}

}  // namespace

// The data folder is made first. CREATE_ALWAYS replaces any journal already at the path, and with
// no share mode no one else can open it while it is held.
bool JournalWriter::Open(const std::string& installFolder, bool madeFolder) {
    if (!MakeInstallDataFolder(installFolder)) return false;
    file_.reset(CreateFileW(shell::Utf16(JournalPath(installFolder)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    // The header and, when the run made the install folder, its line go to disk in one write.
    return file_ && Append(std::string(kJournalHeader) + "\r\n" + (madeFolder ? Line(JournalKind::MadeInstallFolder) : ""));
}

bool JournalWriter::Append(const std::string& lines) {
    DWORD wrote = 0;
    // A short write or a failed flush counts as failure, so every line for which this returned
    // true is on disk.
    return file_ && WriteFile(file_.get(), lines.data(), static_cast<DWORD>(lines.size()), &wrote, nullptr) &&
           wrote == lines.size() && FlushFileBuffers(file_.get());
}

std::string MadeFileLine(const std::string& path) { return Line(JournalKind::MadeFile, path); }
std::string MadeFolderLine(const std::string& path) { return Line(JournalKind::MadeFolder, path); }
std::string MovedLine(uint32_t backup, uint32_t attributes, const std::string& path) {
    // MovedLine(7, 32, "a\b.txt") gives the kind, then "7 32 a\b.txt", the form that ReadNumber
    // reads back.
    return Line(JournalKind::Moved, std::to_string(backup) + " " + std::to_string(attributes) + " " + path);
}
std::string StaleLine(bool folder, const std::string& path) {
    return Line(folder ? JournalKind::StaleFolder : JournalKind::StaleFile, path);
}
std::string CommitLine() { return Line(JournalKind::Committed); }

bool HasJournal(const std::string& installFolder) { return Exists(JournalPath(installFolder)); }

bool SettleJournal(const std::string& installFolder) {
    // No journal means nothing to settle, which counts as success.
    if (!HasJournal(installFolder)) return true;
    std::optional<std::string> text = ReadWholeFile(JournalPath(installFolder));
    // A journal that cannot be read fails the settle and is left in place.
    if (!text) return false;
    // When Version1InUtf8 gives a converted text, that text is parsed instead of the bytes as
    // read.
    if (std::optional<std::string> utf8 = Version1InUtf8(*text, kJournalHeaderCp936, kJournalHeader)) text = std::move(utf8);
    const Journal journal = ParseJournal(*text);
    // A run that stopped after writing its commit line is finished; one that stopped before it is
    // undone.
    return journal.committed ? Finish(installFolder, journal) : Undo(installFolder, journal);
}

}  // namespace installer
