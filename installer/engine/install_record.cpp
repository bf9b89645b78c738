/*
 * Reads, writes and converts the install record: a header line, then one line per item made of a
 * kind character, a space, for files a decimal size and a space, and the relative UTF-8 path, each
 * line ending in CRLF. ReadInstallRecord first lifts a version 1 text into UTF-8 through
 * Version1InUtf8, then refuses the whole record for a wrong header, any bad line or an
 * unterminated last line. Writing is split into a flushed new file and a rename over the old one,
 * so a caller can act between them. PathKey gives the upper-case form in which paths are compared.
 */
#include "installer/engine/install_record.h"
#include "installer/engine/bookkeeping_format.h"
#include "installer/engine/data_folder.h"
#include "installer/engine/durable_file.h"

#include <windows.h>
#include <charconv>
#include <string_view>

#include "services/unpack/code_page.h"
#include "services/unpack/name_rules.h"
#include "services/shell/wide.h"

namespace installer {

namespace {

// A record line (bookkeeping_format.h).
std::optional<RecordedItem> ParseLine(const std::string& line) {
    // Needs a kind character, a space and at least one more character: "D " (size 2) is refused,
    // "D a" is not.
    if (line.size() < 3 || line[1] != ' ') return std::nullopt;
    RecordedItem item;
    std::size_t pathStart = 2;
    if (line[0] == static_cast<char>(RecordKind::File)) {
        const char* end = line.data() + line.size();
        // from_chars fails on no digits or a size beyond uint64_t. For "F 12 a", next points at
        // the space at 4, so the path starts at 5 and size is 12.
        const auto [next, error] = std::from_chars(line.data() + 2, end, item.size);
        if (error != std::errc() || next == end || *next != ' ') return std::nullopt;
        pathStart = static_cast<std::size_t>(next - line.data()) + 1;
    } else if (line[0] == static_cast<char>(RecordKind::Folder)) {
        item.folder = true;
    } else {
        return std::nullopt;
    }
    item.path = line.substr(pathStart);
    // An empty path, one starting with a backslash, or bytes that are not UTF-8 make the line, and
    // so the record, unreadable.
    if (item.path.empty() || item.path[0] == '\\' || !unpack::IsValidUtf8(item.path)) return std::nullopt;
    return item;
}

}  // namespace

std::string PathKey(const std::string& path) {
    std::wstring wide = shell::Utf16(path);
    // Uppercases in place over the UTF-16 length; an empty or unconvertible path stays empty.
    if (!wide.empty()) (void)CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return shell::Utf8(wide);
}

std::optional<std::string> Version1InUtf8(const std::string& text, const char* headerCp936, const char* header) {
    const std::size_t end = text.find('\n');
    if (end == std::string::npos) return std::nullopt;
    // The first line without its line ending, so a header ending in "\r\n" and one ending in "\n"
    // both match.
    const std::size_t firstSize = end > 0 && text[end - 1] == '\r' ? end - 1 : end;
    if (std::string_view(text).substr(0, firstSize) != headerCp936) return std::nullopt;
    // The header is ASCII, so only it changes. A last line cut off (perhaps
    // inside a character) stays cut off, as "?": the readers judge it as such.
    const std::size_t whole = text.rfind('\n') + 1;
    // Conversion starts at the first line's line ending, so the "\r\n" after the header is kept
    // and only whole lines are converted.
    const std::optional<std::string> utf8 = unpack::CodePage936ToUtf8(text.substr(firstSize, whole - firstSize));
    if (!utf8) return std::nullopt;
    // The "?" has no newline after it, so ReadInstallRecord meets a cut-off last line and refuses
    // the record.
    return header + *utf8 + (whole < text.size() ? "?" : "");
}

std::optional<std::vector<RecordedItem>> ReadInstallRecord(const std::string& installFolder) {
    std::optional<std::string> text = ReadWholeFile(RecordPath(installFolder));
    if (!text) return std::nullopt;
    // A version 1 record that does not convert keeps its header, which the header check below refuses.
    if (std::optional<std::string> utf8 = Version1InUtf8(*text, kRecordHeaderCp936, kRecordHeader)) text = std::move(utf8);
    std::vector<RecordedItem> items;
    bool header = true;
    // Each pass takes one newline-terminated line; the first must be the header, every later one
    // an item.
    for (std::size_t at = 0; at < text->size();) {
        std::size_t end = text->find('\n', at);
        if (end == std::string::npos) return std::nullopt;  // a cut-off last line: not a record we wrote
        std::string line = text->substr(at, end - at);
        at = end + 1;
        // Dropping a trailing CR lets CRLF and LF lines read alike.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (header) {
            if (line != kRecordHeader) return std::nullopt;
            header = false;
            continue;
        }
        std::optional<RecordedItem> item = ParseLine(line);
        if (!item) return std::nullopt;
        items.push_back(std::move(*item));
    }
    // An empty file has no header and is refused; a header alone gives an empty list.
    if (header) return std::nullopt;
    return items;
}

bool WriteNewInstallRecord(const std::string& installFolder, const std::vector<RecordedItem>& items) {
    std::string text = std::string(kRecordHeader) + "\r\n";
    for (const RecordedItem& item : items)
        text += item.folder ? std::string(1, static_cast<char>(RecordKind::Folder)) + " " + item.path + "\r\n"
                            : std::string(1, static_cast<char>(RecordKind::File)) + " " + std::to_string(item.size) +
                                  " " + item.path + "\r\n";
    // The data folder is made first, since the new record is written inside it; the old record is
    // left in place until ReplaceInstallRecord.
    return MakeInstallDataFolder(installFolder) && WriteFlushedFile(RecordPath(installFolder), text);
}

bool ReplaceInstallRecord(const std::string& installFolder) { return CommitFlushedFile(RecordPath(installFolder)); }

bool WriteInstallRecord(const std::string& installFolder, const std::vector<RecordedItem>& items) {
    // The rename runs only after the new file was written and flushed, so a failed write leaves
    // the old record as it was.
    return WriteNewInstallRecord(installFolder, items) && ReplaceInstallRecord(installFolder);
}

}  // namespace installer
