#include "services/unpack/entry_list.h"

#include "services/unpack/archive.h"
#include "services/unpack/archive_range.h"
#include "services/unpack/entry_info.h"
#include "services/unpack/entry_path.h"

namespace unpack {

namespace {

std::optional<std::vector<ListedEntry>> ListOpened(const Archive& archive, const std::string& destination) {
    if (!archive) return std::nullopt;
    std::vector<ListedEntry> entries;
    for (uint32_t i = 0;; ++i) {
        const std::optional<EntryInfo> entry = ReadCentralInfo(archive.get(), i);
        if (!entry) break;
        EntryPath path = FormEntryPath(destination, *entry);
        entries.push_back({std::move(path.path), entry->IsFolder(), path.usable, entry->uncompressedSize});
    }
    return entries;
}

}  // namespace

std::optional<std::vector<ListedEntry>> ListEntries(const std::string& archivePath, const std::string& destination) {
    if (!PassesArchiveTest(archivePath)) return std::nullopt;
    return ListOpened(OpenArchive(archivePath), destination);
}

std::optional<std::vector<ListedEntry>> ListEntries(const ArchiveRange& range, const std::string& destination) {
    std::unique_ptr<ArchiveSource> source = OpenSourceRange(range);
    if (!source || !PassesArchiveTest(*source)) return std::nullopt;
    return ListOpened(OpenArchive(std::move(source)), destination);
}

}  // namespace unpack
