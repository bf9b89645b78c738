#pragma once
// The record of what the last successful install put into its folder, kept in
// the installer's own hidden bookkeeping folder there. The uninstaller reads
// it, and a reinstall removes what the previous install made and the new one
// no longer has.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/unpack/entry_list.h"

namespace installer {

// One thing an install put into its folder. path: relative to the install folder, UTF-8, '\'
// separators, no leading or trailing separator. Folders have folder = true and size 0.
struct RecordedItem {
    std::string path;
    bool folder = false;
    uint64_t size = 0;
    bool operator==(const RecordedItem&) const = default;
};

// The items of the last successful install into this folder, in install order (a folder before what it holds);
// std::nullopt when there is no record, it cannot be read, or a row breaks the folder's path rules
// (read_path.h): such a record is damaged, and nothing it names may be touched.
std::optional<std::vector<RecordedItem>> ReadInstallRecord(const std::string& installFolder);

// The places (keys of installer/engine/system/shortcut_places.h) where that install wrote its shortcuts; the
// desktop for a record of the installers that did not name them, which wrote that one alone. std::nullopt
// as for ReadInstallRecord.
std::optional<std::vector<std::string>> ReadRecordedShortcuts(const std::string& installFolder);

// Whether there is a record (data_folder.h), readable or not.
bool HasInstallRecord(const std::string& installFolder);

// Writes the record atomically (a new file renamed over the old, flushed), with every shortcut place;
// false on failure.
bool WriteInstallRecord(const std::string& installFolder, const std::vector<RecordedItem>& items);

// The two halves of WriteInstallRecord, for a caller that must put a step between them: the new record
// beside the old one, flushed; then the rename over the old one.
bool WriteNewInstallRecord(const std::string& installFolder, const std::vector<RecordedItem>& items);
bool ReplaceInstallRecord(const std::string& installFolder);

// What the entries put into folder, as the install record lists it.
std::vector<RecordedItem> RecordOf(const std::vector<unpack::ListedEntry>& entries, const std::string& folder);

}  // namespace installer
