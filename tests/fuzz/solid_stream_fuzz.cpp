// The solid payload read as the unpacker reads it: the index, then the frame
// decoded through every file, in the sizes the unpacker asks for, with nothing
// written. Each file gives at most its index's size, and a walk that ends
// without a failure gave every file its whole data, checked.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "services/unpack/archive_source.h"
#include "services/unpack/solid_reader.h"

namespace {

void Require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::unique_ptr<unpack::PayloadReader> reader =
        unpack::OpenSolidReader(unpack::MemorySource(bytes, size), "payload");
    if (!reader) return 0;
    std::vector<char> buffer(1 << 16);
    uint32_t visited = 0;
    const unpack::WalkEnd end = reader->Walk("C:\\tolv", [&](const unpack::EntryStep& step, bool&) {
        Require(step.index == visited++ && step.index < step.total);
        // Every other file is passed over, as a reinstall passes over a file it keeps.
        if (step.entry.IsFolder() || step.index % 2 == 1) return unpack::Failure::None;
        Require(reader->OpenData());
        uint64_t total = 0;
        int read;
        const unsigned room = step.index % 4 == 0 ? 1000 : static_cast<unsigned>(buffer.size());
        while ((read = reader->ReadData(buffer.data(), room)) > 0) total += static_cast<uint64_t>(read);
        Require(total <= step.entry.uncompressedSize);
        const unpack::Failure closed = reader->CloseData();
        Require(closed != unpack::Failure::None || (read == 0 && total == step.entry.uncompressedSize));
        return closed;
    });
    Require(end.failure.kind != unpack::Failure::None || visited == end.total);
    return 0;
}
