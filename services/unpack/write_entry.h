#pragma once
#include <string>

#include "services/unpack/entry_info.h"
#include "services/unpack/unpack.h"

namespace unpack {

// Writes the current entry of archive to path, created with the entry's
// attributes (an existing read-only, hidden or system file is replaced too);
// once written, the file gets the entry's times and normal attributes.
// Failure::None, FileInUse (another process has the file open),
// FileNotWritten (not created or a write failed) or DataCorrupt (data
// unreadable, cut short or failing their CRC-32); after a failure nothing of
// the entry is left at path.
Failure WriteFileEntry(unzFile archive, const EntryInfo& entry, const std::string& path);

}  // namespace unpack
