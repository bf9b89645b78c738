#include "services/unpack/uninstaller_record.h"

#include <algorithm>
#include <cstring>

namespace unpack {

namespace {

uint64_t Get(const uint8_t* at, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

void Put(uint8_t* at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

constexpr uint64_t kSectionHeaderSize = 40;

}  // namespace

std::optional<UninstallerRecord> ParseUninstallerRecord(const uint8_t* bytes, std::size_t size) {
    if (!bytes || size < kUninstallerRecordSize || !std::equal(kUninstallerMagic.begin(), kUninstallerMagic.end(), bytes) ||
        Get(bytes + 8, 8) != 0)
        return std::nullopt;
    UninstallerRecord record;
    record.offset = Get(bytes + 16, 8);
    record.length = Get(bytes + 24, 8);
    std::memcpy(record.sha256.data(), bytes + 32, record.sha256.size());
    const bool noDigest = std::all_of(record.sha256.begin(), record.sha256.end(), [](uint8_t b) { return b == 0; });
    if (record.length == 0 && (record.offset != 0 || !noDigest)) return std::nullopt;
    if (record.offset + record.length < record.offset) return std::nullopt;
    return record;
}

std::array<uint8_t, kUninstallerRecordSize> EncodeUninstallerRecord(const UninstallerRecord& record) {
    std::array<uint8_t, kUninstallerRecordSize> bytes{};
    std::copy(kUninstallerMagic.begin(), kUninstallerMagic.end(), bytes.begin());
    Put(bytes.data() + 16, record.offset, 8);
    Put(bytes.data() + 24, record.length, 8);
    std::copy(record.sha256.begin(), record.sha256.end(), bytes.begin() + 32);
    return bytes;
}

std::optional<UninstallerRecordPlace> FindUninstallerRecord(const uint8_t* bytes, std::size_t size,
                                                            const ImageLayout& layout, ImageForm form) {
    std::optional<UninstallerRecordPlace> place;
    for (uint64_t i = 0; i < layout.sectionCount; ++i) {
        const uint64_t at = layout.sectionTableAt + i * kSectionHeaderSize;
        if (at > size || kSectionHeaderSize > size - at) return std::nullopt;
        const uint8_t* header = bytes + at;
        if (std::memcmp(header, kUninstallerSectionName, sizeof kUninstallerSectionName) != 0) continue;
        if (place) return std::nullopt;  // two records: which one would count?
        // The record must be file data, not zeros the loader adds.
        if (std::min(Get(header + 8, 4), Get(header + 16, 4)) < kUninstallerRecordSize) return std::nullopt;
        const uint64_t rawAt = Get(header + 20, 4);
        place = UninstallerRecordPlace{form == ImageForm::File ? rawAt : Get(header + 12, 4), rawAt};
    }
    if (place && (place->at > size || kUninstallerRecordSize > size - place->at)) return std::nullopt;
    return place;
}

bool CarriedUninstallerFits(const UninstallerRecord& record, const ImageLayout& layout, uint64_t fileSize) {
    if (record.length == 0 || record.offset < layout.sectionsEnd) return false;
    if (record.offset > fileSize || record.length > fileSize - record.offset) return false;
    const uint64_t end = record.offset + record.length;
    return layout.certificateAt == 0 || end <= layout.certificateAt;
}

}  // namespace unpack
