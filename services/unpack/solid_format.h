#pragma once
// The solid payload: a header, an index of the entries, then one Zstandard
// frame that holds every file's data, one after the other in the index's
// order (docs/solid-payload.md). Plain bytes in, checked values out: no
// system calls, so that the tool writes and the fuzzer reads the same code.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "services/unpack/entry_info.h"

namespace unpack {

constexpr std::array<uint8_t, 8> kSolidMagic = {'T', 'o', 'l', 'v', 'S', 'o', 'l', 1};
constexpr std::size_t kSolidHeaderSize = 32;
// An entry's fixed fields: name length (2), attributes (4), last write (8), size (8), CRC-32 (4).
constexpr std::size_t kSolidEntryFixed = 26;
// Limits that keep what a hostile header makes the reader allocate small:
// the index is read whole, and its names are at most four bytes per UTF-16
// unit of Windows' path limit.
constexpr uint32_t kSolidIndexLimit = uint32_t{16} << 20;
constexpr std::size_t kSolidNameLimit = 4 * kMaxPath;
// The decoder's window: 64 MB at most, so that a 32-bit process finds room for it.
constexpr int kSolidWindowLogMax = 26;
// Each file's data are read with 32-bit sizes, as a ZIP entry's are.
constexpr uint64_t kSolidLargestEntry = 0xFFFFFFFFull;

struct SolidHeader {
    uint32_t count = 0;        // entries in the index
    uint32_t indexLength = 0;  // bytes of the index, right after the header
    uint64_t dataSize = 0;     // what the frame decodes to: the files' sizes together
    uint32_t indexCrc = 0;     // CRC-32 of the index's bytes
};

// True when bytes (at least kSolidHeaderSize) begin with the solid magic.
bool IsSolidHead(const uint8_t* bytes, std::size_t size);

// Layout: magic (8), count (4), index length (4), data size (8), index CRC-32
// (4), reserved zero (4), little-endian. Empty for a header that is not one
// or that cannot fit a payload of payloadLength bytes: wrong magic, a nonzero
// reserved field, an index over kSolidIndexLimit, past the payload's end or
// too short for its count.
std::optional<SolidHeader> ParseSolidHeader(const uint8_t* bytes, std::size_t size, uint64_t payloadLength);

// The index's entries (names UTF-8, "/"-separated, a folder's ending in "/",
// flagged UTF-8), checked against header: exactly count entries filling the
// index, its CRC-32, names of 1 to kSolidNameLimit bytes, known attributes, a
// folder marked as one exactly when its name ends in "/" and without data,
// files no larger than kSolidLargestEntry, sizes adding up to the data size.
// Empty when any of that fails. Times: the last write stands for all three.
std::optional<std::vector<EntryInfo>> ParseSolidIndex(const SolidHeader& header, const uint8_t* bytes,
                                                      std::size_t size);

// The header and index of entries (their names, attributes, times.lastWrite,
// sizes and CRC-32s), ready to be followed by the frame.
std::vector<uint8_t> EncodeSolidIndex(const std::vector<EntryInfo>& entries);

}  // namespace unpack
