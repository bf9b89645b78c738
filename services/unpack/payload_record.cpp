/*
 * Parses and encodes the fixed 64-byte payload record, and finds it inside a PE image given as
 * plain bytes. ReadImageLayout walks the DOS header, PE signature, optional header, data
 * directories and section table, bounds-checking each read, and notes where the record section
 * lies. ImageRecord then parses the record at that place, and CarriedRangeFits checks a carried
 * payload's range against the layout's section end and certificate table. EncodePayloadRecord
 * writes the bytes ParsePayloadRecord reads back, with the reserved field zero.
 */
#include "services/unpack/payload_record.h"

#include <algorithm>
#include <cstring>

#include "services/unpack/little_endian.h"

namespace unpack {

namespace {

constexpr auto Get = GetLittle;
constexpr auto Put = PutLittle;

// Bytes [at, at + length) of a buffer of size bytes, without overflow.
bool Inside(uint64_t at, uint64_t length, std::size_t size) { return at <= size && length <= size - at; }

constexpr uint64_t kSectionHeaderSize = 40;
// The index of the certificate table among the data directories, so its entry lies 8 * 4 = 32
// bytes after the first.
constexpr int kSecurityDirectory = 4;

}  // namespace

// A null or short buffer is refused before any byte is read; each field is then taken at its fixed
// offset in the layout the header describes.
std::optional<PayloadRecord> ParsePayloadRecord(const uint8_t* bytes, std::size_t size) {
    if (!bytes || size < kRecordSize || !std::equal(kRecordMagic.begin(), kRecordMagic.end(), bytes)) return std::nullopt;
    const uint64_t kind = Get(bytes + 8, 4);
    // Only kinds 0 to 2 are accepted; bytes 12..15 are the reserved field.
    if (kind > static_cast<uint32_t>(PayloadKind::Beside) || Get(bytes + 12, 4) != 0) return std::nullopt;
    PayloadRecord record;
    record.kind = static_cast<PayloadKind>(kind);
    record.offset = Get(bytes + 16, 8);
    record.length = Get(bytes + 24, 8);
    std::memcpy(record.sha256.data(), bytes + 32, record.sha256.size());
    // noDigest is consulted only for kind None, which must carry neither a range nor a digest.
    const bool noDigest = std::all_of(record.sha256.begin(), record.sha256.end(), [](uint8_t b) { return b == 0; });
    switch (record.kind) {
    case PayloadKind::None:
        if (record.offset || record.length || !noDigest) return std::nullopt;
        break;
    case PayloadKind::Carried:
        // A sum that wraps below offset means the range overflows 64 bits, for example offset 2^64
        // - 16 with length 32.
        if (record.length == 0 || record.offset + record.length < record.offset) return std::nullopt;
        break;
    case PayloadKind::Beside:
        // A Beside payload is a separate file, so only its length is set.
        if (record.length == 0 || record.offset != 0) return std::nullopt;
        break;
    }
    return record;
}

std::array<uint8_t, kRecordSize> EncodePayloadRecord(const PayloadRecord& record) {
    // Value-initialized, so bytes 12..15 stay zero, as ParsePayloadRecord requires.
    std::array<uint8_t, kRecordSize> bytes{};
    std::copy(kRecordMagic.begin(), kRecordMagic.end(), bytes.begin());
    Put(bytes.data() + 8, static_cast<uint32_t>(record.kind), 4);
    Put(bytes.data() + 16, record.offset, 8);
    Put(bytes.data() + 24, record.length, 8);
    std::copy(record.sha256.begin(), record.sha256.end(), bytes.begin() + 32);
    return bytes;
}

std::optional<ImageLayout> ReadImageLayout(const uint8_t* bytes, std::size_t size, ImageForm form) {
    if (!bytes || size < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z') return std::nullopt;
    // Offset 0x3C holds the PE header's file offset; the next check makes the 4-byte signature and
    // the 20-byte file header after it readable.
    const uint64_t pe = Get(bytes + 0x3C, 4);
    if (!Inside(pe, 24, size) || std::memcmp(bytes + pe, "PE\0\0", 4) != 0) return std::nullopt;
    const uint64_t sections = Get(bytes + pe + 6, 2);
    const uint64_t optionalSize = Get(bytes + pe + 20, 2);
    const uint64_t optional = pe + 24;
    // An optionalSize under 2 leaves no room for the magic read next.
    if (!Inside(optional, optionalSize, size) || optionalSize < 2) return std::nullopt;
    const uint64_t magic = Get(bytes + optional, 2);
    if (magic != 0x10B && magic != 0x20B) return std::nullopt;
    // 0x10B and 0x20B are the PE32 and PE32+ forms, whose data directories begin 96 or 112 bytes
    // into the optional header; the 4 bytes just before them hold the directory count.
    const uint64_t directories = optional + (magic == 0x10B ? 96 : 112);
    // The fields read below lie before the directories: an optional header
    // that ends sooner, perhaps with the bytes, has none of them.
    if (directories > optional + optionalSize) return std::nullopt;
    const uint64_t directoryCount = Get(bytes + directories - 4, 4);
    // The count may claim no more 8-byte entries than the optional header holds: a 240-byte PE32+
    // header allows (240 - 112) / 8 = 16.
    if (directoryCount > (optional + optionalSize - directories) / 8) return std::nullopt;

    ImageLayout layout;
    // FileAlignment (36), SizeOfHeaders (60) and CheckSum (64) all lie before offset 96, so the
    // check on directories already covers them.
    layout.fileAlignment = static_cast<uint32_t>(Get(bytes + optional + 36, 4));
    layout.checksumAt = optional + 64;
    layout.symbolTableFieldAt = pe + 12;
    layout.symbolTableAt = static_cast<uint32_t>(Get(bytes + pe + 12, 4));
    layout.symbolCount = static_cast<uint32_t>(Get(bytes + pe + 16, 4));
    // With 4 or fewer directories there is no certificate entry, and certificateAt stays 0, which
    // CarriedRangeFits reads as unsigned.
    if (directoryCount > kSecurityDirectory) {
        layout.certificateEntryAt = directories + 8 * kSecurityDirectory;
        layout.certificateAt = static_cast<uint32_t>(Get(bytes + directories + 8 * kSecurityDirectory, 4));
        layout.certificateSize = static_cast<uint32_t>(Get(bytes + directories + 8 * kSecurityDirectory + 4, 4));
    }
    const uint64_t table = optional + optionalSize;
    // The section table follows the optional header; sections * 40 cannot overflow, because
    // sections is at most 65535.
    if (!Inside(table, sections * kSectionHeaderSize, size)) return std::nullopt;
    layout.sectionTableAt = table;
    layout.sectionCount = static_cast<uint32_t>(sections);
    layout.headersSize = Get(bytes + optional + 60, 4);
    // sectionsEnd starts at the headers' end and grows to the furthest end of raw data; sections
    // with no raw data do not move it.
    layout.sectionsEnd = layout.headersSize;
    for (uint64_t i = 0; i < sections; ++i) {
        const uint8_t* header = bytes + table + i * kSectionHeaderSize;
        const uint64_t virtualAt = Get(header + 12, 4);
        const uint64_t rawSize = Get(header + 16, 4);
        const uint64_t rawAt = Get(header + 20, 4);
        if (rawSize) layout.sectionsEnd = std::max(layout.sectionsEnd, rawAt + rawSize);
        if (std::memcmp(header, kRecordSectionName, sizeof kRecordSectionName) != 0) continue;
        if (layout.hasRecordSection) return std::nullopt;  // two records: which one would count?
        const uint64_t virtualSize = Get(header + 8, 4);
        // A mapped image holds the record at its virtual address and a file at its raw offset;
        // recordFileAt keeps the raw offset either way.
        const uint64_t at = form == ImageForm::File ? rawAt : virtualAt;
        // The record must be file data, not zeros the loader adds.
        if (std::min(virtualSize, rawSize) < kRecordSize) return std::nullopt;
        layout.hasRecordSection = true;
        layout.recordAt = at;
        layout.recordFileAt = rawAt;
    }
    return layout;
}

std::optional<PayloadRecord> ImageRecord(const uint8_t* bytes, std::size_t size, const ImageLayout& layout) {
    // recordAt is bounded here because ReadImageLayout does not check it against the bytes.
    if (!layout.hasRecordSection || !Inside(layout.recordAt, kRecordSize, size)) return std::nullopt;
    return ParsePayloadRecord(bytes + layout.recordAt, kRecordSize);
}

bool CarriedRangeFits(const PayloadRecord& record, const ImageLayout& layout, uint64_t fileSize) {
    // A carried payload must start at or after sectionsEnd so that it overlaps no section; the
    // size test is written as a subtraction so it cannot overflow.
    if (record.kind != PayloadKind::Carried || record.offset < layout.sectionsEnd) return false;
    if (record.offset > fileSize || record.length > fileSize - record.offset) return false;
    const uint64_t end = record.offset + record.length;
    // Ending exactly at certificateAt fits: with sectionsEnd 0x5000, offset 0x5000, length 0x1000
    // and the certificate at 0x6000, end is 0x6000.
    return layout.certificateAt == 0 || end <= layout.certificateAt;
}

}  // namespace unpack
