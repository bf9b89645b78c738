/*
 * Tests and opens archives over an ArchiveSource, from a path or a given source, and reads the
 * entry count minizip reports.
 */
#include "services/unpack/archive.h"

#include "services/unpack/archive_file.h"
#include "services/unpack/name_rules.h"

#include <array>

namespace unpack {

bool PassesArchiveTest(const std::string& path) {
    const std::unique_ptr<ArchiveSource> source = OpenSourceFile(path);
    return source && PassesArchiveTest(*source);
}

bool PassesArchiveTest(ArchiveSource& source) {
    std::array<unsigned char, kArchiveHeadSize> head{};
    std::size_t read = 0;
    // A source shorter than the head, or a failed read, fails the test before the head's bytes are
    // looked at.
    return source.ReadAt(0, head.data(), head.size(), read) && read == head.size() && IsArchiveHead(head.data());
}

Archive OpenArchive(const std::string& path) { return OpenArchive(OpenSourceFile(path)); }

Archive OpenArchive(std::unique_ptr<ArchiveSource> source) {
    if (!source) return nullptr;
    zlib_filefunc64_def files = BufferedArchiveFile(source);
    // The name only reaches the file functions, which have the source already.
    return Archive(unzOpen2_64("", &files));
}

uint64_t DeclaredEntryCount(unzFile archive) {
    unz_global_info64 info{};
    // A directory minizip cannot read gives 0, the same as an archive that declares no entries.
    return unzGetGlobalInfo64(archive, &info) == UNZ_OK ? info.number_entry : 0;
}

}  // namespace unpack
