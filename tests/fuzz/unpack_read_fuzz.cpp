// The unpacker's reading and judging of a payload, from its bytes to the
// entries, their destination paths and the run's reports, with nothing
// written: the quick test of the head, minizip over the reader's two windows,
// the counting pass, each entry's information and times, its name made a path.
// Besides the sanitizers, what every run must keep to is checked here.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "services/unpack/archive.h"
#include "services/unpack/code_page.h"
#include "services/unpack/entry_walk.h"
#include "services/unpack/name_rules.h"

namespace {

constexpr const char* kDestination = "C:\\tolv";

void Require(bool holds) {
    if (!holds) std::abort();
}

// A usable path lies below the destination, fits Windows' limit and names no
// stream, drive or cut-short text.
void CheckPath(const std::string& path) {
    const std::string below = std::string(kDestination) + "\\";
    Require(path.compare(0, below.size(), below) == 0);
    Require(path.size() < unpack::kMaxPath);
    Require(path.find(':', 2) == std::string::npos && path.find('\0') == std::string::npos);
}

// The entry's data read as the unpacker reads them: large reads go past the
// windows, small ones through them.
void ReadData(unzFile archive, const unpack::EntryInfo& entry) {
    if (unzOpenCurrentFile(archive) != UNZ_OK) return;
    std::vector<char> buffer(entry.uncompressedSize > 16384 ? 1 << 20 : 16384);
    while (unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size())) > 0) {}
    (void)unzCloseCurrentFile(archive);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < unpack::kArchiveHeadSize || !unpack::IsArchiveHead(bytes)) return 0;
    const unpack::Archive archive = unpack::OpenArchive(unpack::MemorySource(bytes, size));
    if (!archive) return 0;
    std::vector<int32_t> percents;
    const unpack::WalkEnd end = unpack::WalkEntries(
        archive.get(), "payload", kDestination,
        [&](const unpack::EntryStep& step, bool&) {
            Require(step.index < step.total);
            CheckPath(step.path);
            if (!step.entry.IsFolder()) ReadData(archive.get(), step.entry);
            percents.push_back(unpack::ProgressPercent(step.index, step.total));
            return unpack::Failure::None;
        });
    // Every report before the final one is below 100, in order; the final one
    // says 100 once entries were found.
    for (std::size_t i = 0; i < percents.size(); ++i) Require(percents[i] >= 0 && percents[i] < 100 && (i == 0 || percents[i] >= percents[i - 1]));
    Require(unpack::ProgressPercent(end.total, end.total) == (end.total ? 100 : 0));
    Require(end.failure.kind != unpack::Failure::None || percents.size() == end.total);
    return 0;
}
