/*
 * Lists, before anything is written, what an unpack would write. An archive that fails
 * PassesArchiveTest is not listed; otherwise each central record is read in turn until one cannot
 * be read. A range holding a solid payload is listed from its index instead. Each entry goes
 * through FormEntryPath, so its path and usability are those the unpacker forms.
 */
#include "services/unpack/entry_list.h"

#include "services/unpack/archive.h"
#include "services/unpack/archive_range.h"
#include "services/unpack/entry_info.h"
#include "services/unpack/entry_path.h"
#include "services/unpack/solid_reader.h"

namespace unpack {

namespace {

ListedEntry Listed(const EntryInfo& entry, const std::string& destination) {
    EntryPath path = FormEntryPath(destination, entry);
    return {std::move(path.path), entry.IsFolder(), path.usable, entry.uncompressedSize};
}

std::optional<std::vector<ListedEntry>> ListOpened(const Archive& archive, const std::string& destination) {
    if (!archive) return std::nullopt;
    std::vector<ListedEntry> entries;
    for (uint32_t i = 0;; ++i) {
        // Only the central record is read here; no local header is opened, so listing costs no
        // pass over the data.
        const std::optional<EntryInfo> entry = ReadCentralInfo(archive.get(), i);
        if (!entry) break;
        entries.push_back(Listed(*entry, destination));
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
    // The solid payload's index says it all: the space check needs no pass over the data.
    if (source && IsSolidPayload(*source)) {
        const std::optional<std::vector<EntryInfo>> index = ReadSolidIndex(*source);
        if (!index) return std::nullopt;
        std::vector<ListedEntry> entries;
        for (const EntryInfo& entry : *index) entries.push_back(Listed(entry, destination));
        return entries;
    }
    // A range that OpenSourceRange could not open ends here too.
    if (!source || !PassesArchiveTest(*source)) return std::nullopt;
    return ListOpened(OpenArchive(std::move(source)), destination);
}

}  // namespace unpack
