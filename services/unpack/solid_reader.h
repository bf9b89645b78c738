#pragma once
// The reading of a solid payload (solid_format.h): its index, then the one
// frame decoded straight through, each file's data checked against the
// index's size and CRC-32. Free of Windows calls, like the ZIP's reading.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/unpack/archive_source.h"
#include "services/unpack/failure.h"
#include "services/unpack/payload_reader.h"

namespace unpack {

// True when source begins with the solid payload's magic.
bool IsSolidPayload(ArchiveSource& source);

// The index of the solid payload in source; empty when the header or the
// index breaks its rules. Reads no more than the index, so no more than
// kSolidIndexLimit bytes are held whatever the header says.
std::optional<std::vector<EntryInfo>> ReadSolidIndex(ArchiveSource& source);

// The reader of the solid payload in source, named archiveName in failures;
// empty when its index cannot be read. A file's data fail (CloseData, and the
// walk for data passed over) with EntryUnreadable when the frame is damaged,
// cut short or needs a window above kSolidWindowLogMax, with DataCorrupt when
// they do not match the index's size and CRC-32, with NoMemory when the
// decoder's window cannot be allocated; the walk fails with EntryUnreadable,
// for the archive, when the frame goes on past the index's last file or has
// bytes after it.
std::unique_ptr<PayloadReader> OpenSolidReader(std::unique_ptr<ArchiveSource> source, std::string archiveName);

}  // namespace unpack
