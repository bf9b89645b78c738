#pragma once
// The record of what the last successful install put into its folder, kept in
// the installer's own hidden bookkeeping folder there. The uninstaller reads
// it, and a reinstall removes what the previous install made and the new one
// no longer has.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "installer/engine/data_folder.h"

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
// std::nullopt when there is no record or it cannot be read.
std::optional<std::vector<RecordedItem>> ReadInstallRecord(const std::string& installFolder);

// Writes the record atomically (a new file renamed over the old, flushed); false on failure.
bool WriteInstallRecord(const std::string& installFolder, const std::vector<RecordedItem>& items);

// The two halves of WriteInstallRecord, for a caller that must put a step between them: the new record
// beside the old one, flushed; then the rename over the old one.
bool WriteNewInstallRecord(const std::string& installFolder, const std::vector<RecordedItem>& items);
bool ReplaceInstallRecord(const std::string& installFolder);

// The form in which two paths that name one file in the folder are equal: upper case, as the file system
// compares names.
std::string PathKey(const std::string& path);

// A record or journal text of version 1, whose first line is headerCp936, in
// UTF-8 under header: read as version 2 (bookkeeping_format.h). std::nullopt
// for any other first line, or a text that is not valid code page 936.
std::optional<std::string> Version1InUtf8(const std::string& text, const char* headerCp936, const char* header);

}  // namespace installer
