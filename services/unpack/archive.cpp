#include "services/unpack/archive.h"

#include "services/unpack/archive_file.h"
#include "services/unpack/name_rules.h"

#include <array>
#include <cstdio>

namespace unpack {

bool PassesArchiveTest(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return false;
    std::array<unsigned char, kArchiveHeadSize> head{};
    return std::fread(head.data(), head.size(), 1, file.get()) == 1 && IsArchiveHead(head.data());
}

bool PassesArchiveTest(const ArchiveRange& range) {
    std::array<unsigned char, kArchiveHeadSize> head{};
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(range.offset);
    at.OffsetHigh = static_cast<DWORD>(range.offset >> 32);
    DWORD read = 0;
    return range.length >= head.size() &&
           ReadFile(range.file, head.data(), static_cast<DWORD>(head.size()), &read, &at) && read == head.size() &&
           IsArchiveHead(head.data());
}

Archive OpenArchive(const ArchiveRange& range) {
    zlib_filefunc64_def files = BufferedArchiveRange();
    return Archive(unzOpen2_64(&range, &files));
}

Archive OpenArchive(const std::string& path) {
    zlib_filefunc64_def files = BufferedArchiveFile();
    return Archive(unzOpen2_64(path.c_str(), &files));
}

uint64_t DeclaredEntryCount(unzFile archive) {
    unz_global_info64 info{};
    return unzGetGlobalInfo64(archive, &info) == UNZ_OK ? info.number_entry : 0;
}

}  // namespace unpack
