#pragma once
#include <cstdint>
#include <vector>

namespace unpack {

// A Windows file time: 100-nanosecond ticks since 1601-01-01, UTC.
using FileTime = uint64_t;

struct EntryTimes {
    FileTime creation = 0;
    FileTime lastAccess = 0;
    FileTime lastWrite = 0;
};

// The MS-DOS date and time (date in the high half), taken as UTC; 0 when they
// name no valid moment. The system's own conversion on Windows.
FileTime DosTimeToFileTime(uint32_t dosDateTime);

// The MS-DOS date and time, replaced by each time the extended-timestamp
// ("UT") sub-field of the local extra field holds.
EntryTimes ReadEntryTimes(uint32_t dosDateTime, const std::vector<unsigned char>& localExtra);

}  // namespace unpack
