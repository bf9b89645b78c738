#include "services/unpack/entry_info.h"

#include <array>
#include <vector>

namespace unpack {

namespace {

constexpr uint32_t kUtf8NameFlag = 1u << 11;

// The local header is checked against the central record by minizip's open;
// its extra field carries the extended timestamps. Opened raw: nothing is
// inflated here, so no inflater is set up.
std::optional<std::vector<unsigned char>> ReadLocalExtra(unzFile archive) {
    if (unzOpenCurrentFile2(archive, nullptr, nullptr, 1) != UNZ_OK) return std::nullopt;
    const int size = unzGetLocalExtrafield(archive, nullptr, 0);
    std::vector<unsigned char> extra(size > 0 ? static_cast<std::size_t>(size) : 0);
    const bool read = extra.empty() || unzGetLocalExtrafield(archive, extra.data(), static_cast<unsigned>(size)) == size;
    (void)unzCloseCurrentFile(archive);
    if (!read) return std::nullopt;
    return extra;
}

}  // namespace

bool MoveToEntry(unzFile archive, uint32_t index) {
    return (index == 0 ? unzGoToFirstFile(archive) : unzGoToNextFile(archive)) == UNZ_OK;
}

std::optional<EntryInfo> ReadCentralInfo(unzFile archive, uint32_t index, uint32_t* dosDate) {
    if (!MoveToEntry(archive, index)) return std::nullopt;
    unz_file_info64 record{};
    std::array<char, kMaxPath> name{};
    if (unzGetCurrentFileInfo64(archive, &record, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
        return std::nullopt;
    // minizip's own check lets other methods through (read raw); only these two can be unpacked.
    if (record.compression_method != 0 && record.compression_method != Z_DEFLATED) return std::nullopt;

    EntryInfo info;
    info.nameTooLong = record.size_filename >= name.size();
    if (!info.nameTooLong) info.name.assign(name.data(), record.size_filename);
    info.utf8Name = (record.flag & kUtf8NameFlag) != 0;
    info.attributes = DeriveAttributes(static_cast<uint32_t>(record.external_fa));
    info.uncompressedSize = record.uncompressed_size;
    info.crc = static_cast<uint32_t>(record.crc);
    if (dosDate) *dosDate = static_cast<uint32_t>(record.dosDate);
    return info;
}

std::optional<EntryInfo> ReadEntryInfo(unzFile archive, uint32_t index) {
    uint32_t dosDate = 0;
    std::optional<EntryInfo> info = ReadCentralInfo(archive, index, &dosDate);
    if (!info) return std::nullopt;
    std::optional<std::vector<unsigned char>> extra = ReadLocalExtra(archive);
    if (!extra) return std::nullopt;
    info->times = ReadEntryTimes(dosDate, *extra);
    return info;
}

}  // namespace unpack
