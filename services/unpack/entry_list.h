#pragma once
// What an unpack of an archive into a folder would write, read from the
// archive's central directory alone, before anything is written.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/unpack/archive_range.h"

namespace unpack {

struct ListedEntry {
    std::string path;   // the destination path, as the unpacker forms it (a folder's ends in "\")
    bool folder = false;
    bool usable = false;  // false: the unpacker refuses the entry's name
    uint64_t size = 0;    // the data's size, as the central record declares it
};

// The entries in the order of unpacking, up to the first that cannot be read
// (an unpack fails there too); empty when the archive cannot be opened.
std::optional<std::vector<ListedEntry>> ListEntries(const std::string& archivePath, const std::string& destination);
std::optional<std::vector<ListedEntry>> ListEntries(const ArchiveRange& range, const std::string& destination);

}  // namespace unpack
