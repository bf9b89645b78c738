/*
 * Turns an entry's MS-DOS date and time into a FileTime through the system's conversion.
 */
#include <windows.h>

#include "services/unpack/entry_times.h"

namespace unpack {

FileTime DosTimeToFileTime(uint32_t dosDateTime) {
    FILETIME time{};
    (void)DosDateTimeToFileTime(static_cast<WORD>(dosDateTime >> 16), static_cast<WORD>(dosDateTime), &time);
    // The FILETIME's two halves are joined into one 64-bit tick count, high half on top.
    return static_cast<FileTime>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

}  // namespace unpack
