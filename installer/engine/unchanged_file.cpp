/*
 * Decides whether a file already in the install folder holds an entry's data. MayBeEntry rules
 * files out by their listing alone, and only the files it passes need HoldsEntryData, which reads
 * the file and compares its size and CRC-32.
 */
#include "installer/engine/unchanged_file.h"

#include <zlib.h>
#include <algorithm>
#include <memory>

namespace installer {

namespace {

constexpr std::size_t kLargestBuffer = 1 << 20;

}  // namespace

bool MayBeEntry(const ListedFile& listed, const unpack::EntryInfo& entry) {
    // What the unpack leaves on a file it writes; the system may add the archive bit.
    constexpr uint32_t kAsWritten = FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_ARCHIVE;
    return (listed.attributes & ~kAsWritten) == 0 && listed.size == entry.uncompressedSize &&
           entry.times.lastWrite != 0 && listed.lastWrite == entry.times.lastWrite;
}

bool HoldsEntryData(HANDLE file, const unpack::EntryInfo& entry) {
    // The buffer fits the entry, between 1 byte and 1 MiB: a 300-byte entry is read 300 bytes at a
    // time.
    const std::size_t size = static_cast<std::size_t>(std::clamp<uint64_t>(entry.uncompressedSize, 1, kLargestBuffer));
    const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(size);
    uint64_t total = 0;
    uLong crc = crc32_z(0, nullptr, 0);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file, buffer.get(), static_cast<DWORD>(size), &read, nullptr)) return false;
        if (read == 0) break;
        crc = crc32_z(crc, buffer.get(), read);
        total += read;
        // A longer file fails here, before the rest of it is read.
        if (total > entry.uncompressedSize) return false;
    }
    return total == entry.uncompressedSize && crc == entry.crc;
}

}  // namespace installer
