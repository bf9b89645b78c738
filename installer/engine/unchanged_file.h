#pragma once
// Whether a file already in the install folder is what an entry would write
// there: the same bytes, last-write time and (normal) attributes. A reinstall
// leaves such a file as it is: nothing to back up, write or delete for it.
#include <windows.h>
#include <cstdint>

#include "services/unpack/entry_info.h"

namespace installer {

// What the folder's listing says of a file.
struct ListedFile {
    uint32_t attributes = 0;
    uint64_t size = 0;
    unpack::FileTime lastWrite = 0;
    unpack::FileTime lastAccess = 0;
};

// The listing alone rules most files out: only a file with normal attributes
// and the entry's size and last-write time is worth reading.
bool MayBeEntry(const ListedFile& listed, const unpack::EntryInfo& entry);

// Reads the open file from its start: true when it holds exactly the entry's
// data (its size and CRC-32). The read moves the file's last-access time.
bool HoldsEntryData(HANDLE file, const unpack::EntryInfo& entry);

}  // namespace installer
