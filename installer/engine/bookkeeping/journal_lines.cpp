/*
 * Turns each change of a run into a journal line, and reads a journal's text back into
 * JournalContents. Every line is one kind character, then for most kinds a blank and decimal
 * fields ending in a path, closed by "\r\n". ParseJournal skips the first line, then sorts each
 * complete line by its kind into flags or into the made, moved, copied and stale lists, checking
 * every path with PathReadFromFolder. A known kind out of form refuses the whole journal, and an
 * unknown one is skipped. Kind 'B' has two forms, told apart by a mark after its blank.
 */
#include "installer/engine/bookkeeping/journal_lines.h"
#include "installer/engine/bookkeeping/format.h"
#include "installer/engine/bookkeeping/read_path.h"

#include <charconv>

namespace installer {

namespace {

char Kind(JournalKind kind) { return static_cast<char>(kind); }

// A line of a kind that stands alone (R, C), and one of a kind followed by a blank and the rest.
std::string Line(JournalKind kind) { return std::string(1, Kind(kind)) + "\r\n"; }
// The rest goes in as given, so the reader takes everything after a line's numbers, up to the
// line's end, as the path.
std::string Line(JournalKind kind, const std::string& rest) { return std::string(1, Kind(kind)) + " " + rest + "\r\n"; }

// A kind this reader knows.
bool Known(char kind) {
    // A kind left out of this list would have its short lines skipped instead of refusing the
    // journal.
    for (const JournalKind known : {JournalKind::MadeInstallFolder, JournalKind::MadeFile, JournalKind::MadeFolder,
                                    JournalKind::Moved, JournalKind::StaleFile, JournalKind::StaleFolder,
                                    JournalKind::Committed, JournalKind::BackupFolder})
        if (kind == Kind(known)) return true;
    return false;
}

// The copied form of a backup line starts with this after the kind and its
// blank; version 3's form, without the CRC, with the other.
constexpr char kCopiedMark = '#';
// Lines with '@' are only read; CopiedLine always writes '#'.
constexpr char kUncheckedCopiedMark = '@';

// Parses a decimal at `at` that must be followed by a blank, then moves `at` past that blank, so a
// number that ends the line fails. A value out of Number's range fails too, and so does a '-' for
// an unsigned one. Example: for "B 3 32 a\b" from 2, backup is 3 and at becomes 4, then attributes
// is 32 and at becomes 7, where the path "a\b" starts.
template <typename Number>
bool ReadNumber(const std::string& line, std::size_t& at, Number& value) {
    const char* end = line.data() + line.size();
    const auto [next, error] = std::from_chars(line.data() + at, end, value);
    if (error != std::errc() || next == end || *next != ' ') return false;
    at = static_cast<std::size_t>(next - line.data()) + 1;
    return true;
}

}  // namespace

std::string JournalHead(bool madeFolder) {
    return std::string(kJournalHeader) + "\r\n" + (madeFolder ? Line(JournalKind::MadeInstallFolder) : "");
}
std::string MadeFileLine(const std::string& path) { return Line(JournalKind::MadeFile, path); }
std::string MadeFolderLine(const std::string& path) { return Line(JournalKind::MadeFolder, path); }
std::string MovedLine(uint32_t backup, uint32_t attributes, const std::string& path) {
    return Line(JournalKind::Moved, std::to_string(backup) + " " + std::to_string(attributes) + " " + path);
}
std::string CopiedLine(const CopiedFile& copied, const std::string& path) {
    // The fields are in the order the parser reads them: offset, length, CRC, attributes,
    // creation, last write, last access, then path.
    return Line(JournalKind::Moved, kCopiedMark + std::to_string(copied.offset) + " " + std::to_string(copied.length) +
                                        " " + std::to_string(copied.crc) + " " + std::to_string(copied.attributes) + " " + std::to_string(copied.creation) +
                                        " " + std::to_string(copied.lastWrite) + " " +
                                        std::to_string(copied.lastAccess) + " " + path);
}
std::string StaleLine(bool folder, const std::string& path) {
    return Line(folder ? JournalKind::StaleFolder : JournalKind::StaleFile, path);
}
std::string CommitLine() { return Line(JournalKind::Committed); }

std::string BackupFolderLine(const std::string& name) { return Line(JournalKind::BackupFolder, name); }

std::optional<JournalContents> ParseJournal(const std::string& installFolder, const std::string& dataFolder,
                                            const std::string& text) {
    JournalContents journal;
    // The header line is skipped without being checked here, and a text with no '\n' at all gives
    // empty contents.
    std::size_t at = text.find('\n');
    if (at == std::string::npos) return journal;
    for (++at; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        // A last line without its '\n' is dropped, because it was being written when the run
        // ended.
        if (end == std::string::npos) break;
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // R and C count only as whole one-character lines; "R x" reaches the switch and is refused
        // there.
        if (line.size() == 1 && line[0] == Kind(JournalKind::MadeInstallFolder)) {
            journal.madeFolder = true;
            continue;
        }
        if (line.size() == 1 && line[0] == Kind(JournalKind::Committed)) {
            journal.committed = true;
            continue;
        }
        // Every other line needs a kind, a blank and at least one more character. "F " refuses the
        // journal, while an empty line goes through Known('\0') and is skipped.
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
            // Both lists keep journal order, with true marking a folder; Undo and Finish walk them
            // from the end.
            auto& list = kind == JournalKind::MadeFile || kind == JournalKind::MadeFolder ? journal.made : journal.stale;
            list.emplace_back(kind == JournalKind::MadeFolder || kind == JournalKind::StaleFolder, std::move(*path));
            break;
        }
        case JournalKind::BackupFolder: {
            // One part, directly in the data folder, named as backups are: "." would make the data folder
            // itself the backups that an undo removes.
            const std::optional<std::string> name = PathReadFromFolder(dataFolder, rest);
            // The prefix test passes "backup" as well as any longer name that starts with it.
            if (!name || name->find('\\') != std::string::npos || name->rfind("backup", 0) != 0) return std::nullopt;
            journal.backups = *name;
            break;
        }
        case JournalKind::Moved: {
            // line[2] exists because lines shorter than three characters were handled above.
            if (line[2] == kCopiedMark || line[2] == kUncheckedCopiedMark) {
                JournalCopy copied;
                CopiedFile& file = copied.file;
                // An '@' line leaves crc at 0 and checked false, so CheckCopied does not test its
                // copy.
                copied.checked = line[2] == kCopiedMark;
                std::size_t from = 3;
                if (!ReadNumber(line, from, file.offset) || !ReadNumber(line, from, file.length) ||
                    (copied.checked && !ReadNumber(line, from, file.crc)) ||
                    !ReadNumber(line, from, file.attributes) || !ReadNumber(line, from, file.creation) ||
                    !ReadNumber(line, from, file.lastWrite) || !ReadNumber(line, from, file.lastAccess))
                    return std::nullopt;
                // The path is everything after the last number's blank, blanks included.
                std::optional<std::string> path = PathReadFromFolder(installFolder, line.substr(from));
                if (!path) return std::nullopt;
                copied.path = std::move(*path);
                journal.copied.push_back(std::move(copied));
                break;
            }
            JournalMove moved;
            std::size_t from = 2;
            // A plain 'B' line needs a backup number and then the attributes; anything else after
            // the blank refuses the journal.
            if (!ReadNumber(line, from, moved.backup) || !ReadNumber(line, from, moved.attributes)) return std::nullopt;
            std::optional<std::string> path = PathReadFromFolder(installFolder, line.substr(from));
            if (!path) return std::nullopt;
            moved.path = std::move(*path);
            journal.moved.push_back(std::move(moved));
            break;
        }
        case JournalKind::MadeInstallFolder:
        // R or C followed by more text is out of form.
        case JournalKind::Committed: return std::nullopt;  // these stand alone
        default: break;  // a kind of a later version: skipped (format.h)
        }
    }
    // A journal with no C line has committed false, and SettleJournal undoes it.
    return journal;
}

}  // namespace installer
