/*
 * Reads and writes the solid payload's 32-byte header and its index, using little-endian helpers
 * and zlib's CRC-32. ParseSolidHeader checks the header against the payload's length and bounds
 * the index size before any allocation. ParseSolidIndex then checks the separately read index
 * bytes against the header's CRC, count and data size. EncodeSolidIndex emits the same header and
 * index layout that the parsers accept.
 */
#include "services/unpack/solid_format.h"

#include <zlib.h>

#include <algorithm>

namespace unpack {

namespace {

// Any attribute bit outside these makes an index entry invalid.
constexpr uint32_t kKnownAttributes = kAttributeReadOnly | kAttributeHidden | kAttributeSystem | kAttributeDirectory |
                                      kAttributeArchive | kAttributeNormal;

// Little-endian: the loop starts at the last byte, so {0x34, 0x12} with length 2 gives 0x1234.
uint64_t Read(const uint8_t* bytes, std::size_t length) {
    uint64_t value = 0;
    for (std::size_t i = length; i-- > 0;) value = value << 8 | bytes[i];
    return value;
}

void Put(std::vector<uint8_t>& out, uint64_t value, std::size_t length) {
    // Appends only the low length bytes of value, lowest first.
    for (std::size_t i = 0; i < length; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t Crc(const uint8_t* bytes, std::size_t size) {
    // crc32(0, nullptr, 0) yields zlib's initial CRC value, so this is the plain CRC-32 of the
    // bytes.
    return static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), bytes, static_cast<uInt>(size)));
}

}  // namespace

bool IsSolidHead(const uint8_t* bytes, std::size_t size) {
    return size >= kSolidHeaderSize && std::equal(kSolidMagic.begin(), kSolidMagic.end(), bytes);
}

std::optional<SolidHeader> ParseSolidHeader(const uint8_t* bytes, std::size_t size, uint64_t payloadLength) {
    // Bytes 28..31 are the reserved field.
    if (!IsSolidHead(bytes, size) || Read(bytes + 28, 4) != 0) return std::nullopt;
    SolidHeader header;
    header.count = static_cast<uint32_t>(Read(bytes + 8, 4));
    header.indexLength = static_cast<uint32_t>(Read(bytes + 12, 4));
    header.dataSize = Read(bytes + 16, 8);
    header.indexCrc = static_cast<uint32_t>(Read(bytes + 24, 4));
    // Each entry needs its 26 fixed bytes and at least one name byte, so a count of 1000 needs an
    // index of at least 27000 bytes; the product is taken in 64 bits so that a count near 2^32
    // cannot wrap.
    if (header.indexLength > kSolidIndexLimit || payloadLength < kSolidHeaderSize ||
        header.indexLength > payloadLength - kSolidHeaderSize ||
        uint64_t{header.count} * (kSolidEntryFixed + 1) > header.indexLength)
        return std::nullopt;
    return header;
}

std::optional<std::vector<EntryInfo>> ParseSolidIndex(const SolidHeader& header, const uint8_t* bytes,
                                                      std::size_t size) {
    // The CRC is checked over the whole index before any entry is parsed.
    if (size != header.indexLength || Crc(bytes, size) != header.indexCrc) return std::nullopt;
    // Grown entry by entry, not reserved by the count: what is held stays in step with what was read.
    std::vector<EntryInfo> entries;
    std::size_t at = 0;
    uint64_t dataSize = 0;
    for (uint32_t i = 0; i < header.count; ++i) {
        // size - at cannot underflow, because at only advances by lengths already checked to fit.
        if (size - at < kSolidEntryFixed) return std::nullopt;
        const std::size_t nameLength = static_cast<std::size_t>(Read(bytes + at, 2));
        if (nameLength == 0 || nameLength > kSolidNameLimit || size - at - kSolidEntryFixed < nameLength)
            return std::nullopt;
        EntryInfo entry;
        entry.name.assign(reinterpret_cast<const char*>(bytes + at + 2), nameLength);
        entry.utf8Name = true;
        // The name lies between the 2-byte length and the other 24 fixed bytes.
        const uint8_t* fixed = bytes + at + 2 + nameLength;
        entry.attributes = static_cast<uint32_t>(Read(fixed, 4));
        entry.times.lastWrite = Read(fixed + 4, 8);
        entry.times.creation = entry.times.lastAccess = entry.times.lastWrite;
        entry.uncompressedSize = Read(fixed + 12, 8);
        entry.crc = static_cast<uint32_t>(Read(fixed + 20, 4));
        at += kSolidEntryFixed + nameLength;
        // back() is valid because nameLength is at least 1.
        const bool slash = entry.name.back() == '/';
        if ((entry.attributes & ~kKnownAttributes) != 0 || entry.IsFolder() != slash) return std::nullopt;
        if (entry.IsFolder() && (entry.uncompressedSize != 0 || entry.crc != 0)) return std::nullopt;
        if (entry.uncompressedSize > kSolidLargestEntry) return std::nullopt;
        dataSize += entry.uncompressedSize;  // at most 2^32 entries of under 2^32 bytes: no overflow
        entries.push_back(std::move(entry));
    }
    // Bytes left after the last entry, or sizes that differ from the header's total, reject the
    // index.
    if (at != size || dataSize != header.dataSize) return std::nullopt;
    return entries;
}

std::vector<uint8_t> EncodeSolidIndex(const std::vector<EntryInfo>& entries) {
    // The index is built first so that its length and CRC are known when the header is written.
    std::vector<uint8_t> index;
    uint64_t dataSize = 0;
    for (const EntryInfo& entry : entries) {
        Put(index, entry.name.size(), 2);
        index.insert(index.end(), entry.name.begin(), entry.name.end());
        Put(index, entry.attributes, 4);
        // Only lastWrite is stored; ParseSolidIndex copies it into creation and lastAccess.
        Put(index, entry.times.lastWrite, 8);
        Put(index, entry.uncompressedSize, 8);
        Put(index, entry.crc, 4);
        dataSize += entry.uncompressedSize;
    }
    std::vector<uint8_t> out(kSolidMagic.begin(), kSolidMagic.end());
    Put(out, entries.size(), 4);
    Put(out, index.size(), 4);
    Put(out, dataSize, 8);
    Put(out, Crc(index.data(), index.size()), 4);
    // The reserved field, which ParseSolidHeader requires to be zero.
    Put(out, 0, 4);
    out.insert(out.end(), index.begin(), index.end());
    return out;
}

}  // namespace unpack
