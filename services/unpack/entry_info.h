#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "services/unpack/archive.h"
#include "services/unpack/entry_times.h"
#include "services/unpack/name_rules.h"

namespace unpack {

// What is read for one entry from its central-directory record and its local header.
struct EntryInfo {
    std::string name;           // the stored name, unchanged; empty when nameTooLong
    bool nameTooLong = false;   // 260 bytes or more: never used
    bool utf8Name = false;      // general-purpose flag bit 11: the name is UTF-8
    uint32_t attributes = kAttributeNormal;  // Windows file attributes
    EntryTimes times;
    uint64_t uncompressedSize = 0;  // from the central record: what the data must come to
    uint32_t crc = 0;               // from the central record: the CRC-32 the data must have

    bool IsFolder() const { return (attributes & kAttributeDirectory) != 0; }
};

// Moves to entry index (the first when index is 0, else the one after the
// current entry); false when the entries are exhausted.
bool MoveToEntry(unzFile archive, uint32_t index);

// Moves to entry index as MoveToEntry does and reads what its central record
// says (its times not included; dosDate, when given, receives the record's
// MS-DOS date and time). Empty when the entries are exhausted or the record is
// bad or names a method other than stored or deflated.
std::optional<EntryInfo> ReadCentralInfo(unzFile archive, uint32_t index, uint32_t* dosDate = nullptr);

// Moves to entry index as MoveToEntry does and reads its information. Empty when the entries are
// exhausted or the entry cannot be read: a bad central record, a method other
// than stored or deflated, a local header that is unreadable or disagrees.
std::optional<EntryInfo> ReadEntryInfo(unzFile archive, uint32_t index);

}  // namespace unpack
