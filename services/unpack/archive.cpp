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

Archive OpenArchive(const std::string& path) {
    zlib_filefunc64_def files = BufferedArchiveFile();
    return Archive(unzOpen2_64(path.c_str(), &files));
}

uint64_t DeclaredEntryCount(unzFile archive) {
    unz_global_info64 info{};
    return unzGetGlobalInfo64(archive, &info) == UNZ_OK ? info.number_entry : 0;
}

}  // namespace unpack
