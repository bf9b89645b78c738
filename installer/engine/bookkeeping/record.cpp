/*
 * Reads and writes the install record: a header line, then one line per shortcut place, file or
 * folder. ReadRecord parses the whole file into items and shortcuts, converting a code page 936
 * text to UTF-8 first, and each public reader returns one half of it. An unknown header, a cut-off
 * line or any bad row makes the whole record unreadable. Writing goes through a flushed new file
 * that ReplaceInstallRecord then renames over the old one, so WriteNewInstallRecord must succeed
 * first. RecordOf turns listed entries into the record's relative rows.
 */
#include "installer/engine/bookkeeping/record.h"
#include "installer/engine/bookkeeping/bookkeeping_text.h"
#include "installer/engine/bookkeeping/format.h"
#include "installer/engine/bookkeeping/data_folder.h"
#include "installer/engine/bookkeeping/durable_file.h"
#include "installer/engine/bookkeeping/read_path.h"
#include "installer/engine/system/shortcut_places.h"

#include <windows.h>
#include <charconv>
#include <string_view>

#include "services/unpack/code_page.h"
#include "services/unpack/name_rules.h"
#include "services/shell/wide.h"

namespace installer {

namespace {

// Both halves of one parsed record; each public reader reads and parses the file anew and keeps
// one half.
struct Record {
    std::vector<RecordedItem> items;
    std::vector<std::string> shortcuts;
};

// A shortcut line (format.h): a place that the table knows, once.
bool ParseShortcut(const std::string& line, std::vector<std::string>* shortcuts) {
    if (line.size() < 3 || line[0] != static_cast<char>(RecordKind::Shortcut) || line[1] != ' ') return false;
    const std::string key = line.substr(2);
    // A false here sends the line on to ParseLine, which rejects the shortcut kind, so an unknown
    // or repeated place makes the whole record unreadable.
    if (!FindShortcutPlace(key)) return false;
    for (const std::string& known : *shortcuts)
        if (known == key) return false;
    shortcuts->push_back(key);
    return true;
}

// A file or folder line (format.h), its path held to the folder's path rules.
std::optional<RecordedItem> ParseLine(const std::string& installFolder, const std::string& line) {
    // At least a kind, a space and one more character, as in "F 12 a.txt" or "D bin".
    if (line.size() < 3 || line[1] != ' ') return std::nullopt;
    RecordedItem item;
    std::size_t pathStart = 2;
    if (line[0] == static_cast<char>(RecordKind::File)) {
        const char* end = line.data() + line.size();
        // from_chars stops at the first non-digit: in "F 12 a.txt" next points at the space after
        // 12, and the path starts one past it; a missing size, a missing space or a size beyond
        // uint64_t fails.
        const auto [next, error] = std::from_chars(line.data() + 2, end, item.size);
        if (error != std::errc() || next == end || *next != ' ') return std::nullopt;
        pathStart = static_cast<std::size_t>(next - line.data()) + 1;
    } else if (line[0] == static_cast<char>(RecordKind::Folder)) {
        item.folder = true;
    } else {
        return std::nullopt;
    }
    // The path is checked against the real install folder, so a row that climbs out or names a
    // device rejects the record.
    std::optional<std::string> path = PathReadFromFolder(installFolder, line.substr(pathStart));
    if (!path) return std::nullopt;
    item.path = std::move(*path);
    return item;
}

std::optional<Record> ReadRecord(const std::string& installFolder) {
    std::optional<std::string> text = ReadWholeFile(RecordPath(installFolder));
    if (!text) return std::nullopt;
    if (text->find('\n') == std::string::npos) return std::nullopt;  // not even a whole header
    const std::string_view header = FirstLine(*text);
    // Only the version-1 header without shortcut lines turns shortcut parsing off; every other
    // header, even one rejected below, leaves it on.
    const bool withShortcuts = header != kRecordHeaderCp936WithoutShortcuts;
    // Both version-1 headers convert the whole text from code page 936 before any line is parsed.
    if (header == kRecordHeaderCp936 || !withShortcuts) {
        text = Cp936LinesInUtf8(*text);
        if (!text) return std::nullopt;
    } else if (header != kRecordHeader) {
        return std::nullopt;
    }
    Record record;
    // Each pass takes one line up to its newline; the loop ends only when a newline is the text's
    // last character.
    for (std::size_t at = text->find('\n') + 1; at < text->size();) {
        std::size_t end = text->find('\n', at);
        if (end == std::string::npos) return std::nullopt;  // a cut-off last line: not a record we wrote
        std::string line = text->substr(at, end - at);
        at = end + 1;
        // Lines are written with "\r\n", but a line ending in a bare "\n" is read the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Without shortcuts in the header, a shortcut line falls through to ParseLine and fails.
        if (withShortcuts && ParseShortcut(line, &record.shortcuts)) continue;
        std::optional<RecordedItem> item = ParseLine(installFolder, line);
        if (!item) return std::nullopt;
        record.items.push_back(std::move(*item));
    }
    // Such a record stands for the first place of the table alone.
    if (!withShortcuts) record.shortcuts = {ShortcutPlaces().front().key};  // the one that version wrote
    return record;
}

}  // namespace

bool HasInstallRecord(const std::string& installFolder) {
    // Any attributes at all count, so a damaged or unreadable record still gives true.
    return GetFileAttributesW(shell::Utf16(RecordPath(installFolder)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<std::vector<RecordedItem>> ReadInstallRecord(const std::string& installFolder) {
    std::optional<Record> record = ReadRecord(installFolder);
    if (!record) return std::nullopt;
    return std::move(record->items);
}

std::optional<std::vector<std::string>> ReadRecordedShortcuts(const std::string& installFolder) {
    std::optional<Record> record = ReadRecord(installFolder);
    if (!record) return std::nullopt;
    return std::move(record->shortcuts);
}

bool WriteNewInstallRecord(const std::string& installFolder, const std::vector<RecordedItem>& items) {
    // Always the current header and every place of the table, whatever the items.
    std::string text = std::string(kRecordHeader) + "\r\n";
    for (const ShortcutPlace& place : ShortcutPlaces())
        text += std::string(1, static_cast<char>(RecordKind::Shortcut)) + " " + place.key + "\r\n";
    for (const RecordedItem& item : items)
        text += item.folder ? std::string(1, static_cast<char>(RecordKind::Folder)) + " " + item.path + "\r\n"
                            : std::string(1, static_cast<char>(RecordKind::File)) + " " + std::to_string(item.size) +
                                  " " + item.path + "\r\n";
    // The data folder must exist before the new file is written inside it; nothing is written when
    // it cannot be made.
    return MakeInstallDataFolder(installFolder) && WriteFlushedFile(RecordPath(installFolder), text);
}

bool ReplaceInstallRecord(const std::string& installFolder) { return CommitFlushedFile(RecordPath(installFolder)); }

bool WriteInstallRecord(const std::string& installFolder, const std::vector<RecordedItem>& items) {
    return WriteNewInstallRecord(installFolder, items) && ReplaceInstallRecord(installFolder);
}

std::vector<RecordedItem> RecordOf(const std::vector<unpack::ListedEntry>& entries, const std::string& folder) {
    // The same cut as PathReadFromFolder: entry paths are taken to start with folder and one
    // separator.
    const std::size_t prefix = folder.size() + (!folder.empty() && folder.back() == '\\' ? 0 : 1);
    std::vector<RecordedItem> items;
    items.reserve(entries.size());
    for (const unpack::ListedEntry& entry : entries) {
        std::string path = entry.path.substr(prefix);
        // The record stores no trailing separator, since PathReadFromFolder rejects a path ending
        // in one.
        if (entry.folder && !path.empty() && path.back() == '\\') path.pop_back();
        // Folders get size 0, whatever the entry holds.
        items.push_back({std::move(path), entry.folder, entry.folder ? 0 : entry.size});
    }
    return items;
}

}  // namespace installer
