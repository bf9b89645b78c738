/*
 * Reads and writes the 64-byte uninstaller record, finds it through the section table, and checks
 * the range it names. FindUninstallerRecord gives the record's place, ParseUninstallerRecord reads
 * the bytes there, and CarriedUninstallerFits checks the range against sectionsEnd and the
 * certificate table. Encode leaves the reserved bytes 8 to 15 zero, as Parse requires.
 */
#include "services/unpack/uninstaller_record.h"

#include <algorithm>
#include <cstring>

#include "services/unpack/little_endian.h"

namespace unpack {

namespace {

constexpr uint64_t kSectionHeaderSize = 40;

}  // namespace

std::optional<UninstallerRecord> ParseUninstallerRecord(const uint8_t* bytes, std::size_t size) {
    if (!bytes || size < kUninstallerRecordSize || !std::equal(kUninstallerMagic.begin(), kUninstallerMagic.end(), bytes) ||
        GetLittle(bytes + 8, 8) != 0)
        return std::nullopt;
    UninstallerRecord record;
    record.offset = GetLittle(bytes + 16, 8);
    record.length = GetLittle(bytes + 24, 8);
    std::memcpy(record.sha256.data(), bytes + 32, record.sha256.size());
    const bool noDigest = std::all_of(record.sha256.begin(), record.sha256.end(), [](uint8_t b) { return b == 0; });
    // When length is 0 (nothing carried), the offset and the digest must be zero too, so a
    // length-0 record at offset 16 is refused.
    if (record.length == 0 && (record.offset != 0 || !noDigest)) return std::nullopt;
    // Refuses ranges whose end wraps: an offset of 2^64-8 with a length of 16 sums to 8, which is
    // below the offset.
    if (record.offset + record.length < record.offset) return std::nullopt;
    return record;
}

std::array<uint8_t, kUninstallerRecordSize> EncodeUninstallerRecord(const UninstallerRecord& record) {
    std::array<uint8_t, kUninstallerRecordSize> bytes{};
    std::copy(kUninstallerMagic.begin(), kUninstallerMagic.end(), bytes.begin());
    PutLittle(bytes.data() + 16, record.offset, 8);
    PutLittle(bytes.data() + 24, record.length, 8);
    std::copy(record.sha256.begin(), record.sha256.end(), bytes.begin() + 32);
    return bytes;
}

std::optional<UninstallerRecordPlace> FindUninstallerRecord(const uint8_t* bytes, std::size_t size,
                                                            const ImageLayout& layout, ImageForm form) {
    std::optional<UninstallerRecordPlace> place;
    for (uint64_t i = 0; i < layout.sectionCount; ++i) {
        const uint64_t at = layout.sectionTableAt + i * kSectionHeaderSize;
        // at > size is tested first, so size - at cannot wrap.
        if (at > size || kSectionHeaderSize > size - at) return std::nullopt;
        const uint8_t* header = bytes + at;
        if (std::memcmp(header, kUninstallerSectionName, sizeof kUninstallerSectionName) != 0) continue;
        if (place) return std::nullopt;  // two records: which one would count?
        // The record must be file data, not zeros the loader adds.
        if (std::min(GetLittle(header + 8, 4), GetLittle(header + 16, 4)) < kUninstallerRecordSize) return std::nullopt;
        const uint64_t rawAt = GetLittle(header + 20, 4);
        // In file form, both places are the raw data pointer at offset 20; in the loaded form, at
        // is the virtual address at offset 12.
        place = UninstallerRecordPlace{form == ImageForm::File ? rawAt : GetLittle(header + 12, 4), rawAt};
    }
    // Only the one chosen place needs a whole record inside size; the other sections' data are not
    // bounds-checked.
    if (place && (place->at > size || kUninstallerRecordSize > size - place->at)) return std::nullopt;
    return place;
}

bool CarriedUninstallerFits(const UninstallerRecord& record, const ImageLayout& layout, uint64_t fileSize) {
    // The carried bytes must start at or after sectionsEnd: with sectionsEnd 0x8000, offset 0x8000
    // with length 0x2000 ends at 0xA000, which fits a certificate table at 0xA000 but not one at
    // 0x9FFF.
    if (record.length == 0 || record.offset < layout.sectionsEnd) return false;
    // Written as a subtraction so that offset + length cannot overflow in the test.
    if (record.offset > fileSize || record.length > fileSize - record.offset) return false;
    const uint64_t end = record.offset + record.length;
    return layout.certificateAt == 0 || end <= layout.certificateAt;
}

}  // namespace unpack
