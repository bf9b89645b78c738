// The solid payload's header and index, from bytes to entries: whatever
// parses encodes back to the same bytes, holds as many entries as it says,
// and each entry keeps the index's rules.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "services/unpack/solid_format.h"

namespace {

void Require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::optional<unpack::SolidHeader> header = unpack::ParseSolidHeader(bytes, size, size);
    if (!header) return 0;
    Require(unpack::kSolidHeaderSize + header->indexLength <= size);
    const std::optional<std::vector<unpack::EntryInfo>> entries =
        unpack::ParseSolidIndex(*header, bytes + unpack::kSolidHeaderSize, header->indexLength);
    if (!entries) return 0;
    Require(entries->size() == header->count);
    uint64_t data = 0;
    for (const unpack::EntryInfo& entry : *entries) {
        Require(!entry.name.empty() && entry.name.size() <= unpack::kSolidNameLimit && entry.utf8Name);
        Require(entry.IsFolder() == (entry.name.back() == '/'));
        Require(entry.uncompressedSize <= unpack::kSolidLargestEntry && (!entry.IsFolder() || entry.uncompressedSize == 0));
        data += entry.uncompressedSize;
    }
    Require(data == header->dataSize);
    const std::vector<uint8_t> encoded = unpack::EncodeSolidIndex(*entries);
    Require(encoded.size() == unpack::kSolidHeaderSize + header->indexLength &&
            std::equal(encoded.begin(), encoded.end(), bytes));
    return 0;
}
