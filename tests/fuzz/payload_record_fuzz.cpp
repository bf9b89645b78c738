// The installer's own image as its payload record is read from it, in the
// file's form and in the loader's: the PE headers, the record section, the
// record; a carried payload that fits is then read through the range reader
// as the installer reads it, entries and names included.
#include <cstdint>
#include <cstdlib>

#include "services/unpack/archive.h"
#include "services/unpack/code_page.h"
#include "services/unpack/entry_walk.h"
#include "services/unpack/name_rules.h"
#include "services/unpack/payload_record.h"

namespace {

void Require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // Whatever a record parses from, it is what the tool would write for it.
    if (const auto record = unpack::ParsePayloadRecord(bytes, size)) {
        const auto encoded = unpack::EncodePayloadRecord(*record);
        Require(size >= encoded.size() && std::equal(encoded.begin(), encoded.end(), bytes));
    }
    for (const unpack::ImageForm form : {unpack::ImageForm::File, unpack::ImageForm::Mapped}) {
        const std::optional<unpack::ImageLayout> layout = unpack::ReadImageLayout(bytes, size, form);
        if (!layout) continue;
        const std::optional<unpack::PayloadRecord> record = unpack::ImageRecord(bytes, size, *layout);
        if (!record) continue;
        Require(layout->recordAt + unpack::kRecordSize <= size);
        if (form != unpack::ImageForm::File || !unpack::CarriedRangeFits(*record, *layout, size)) continue;
        const uint64_t end = record->offset + record->length;
        Require(record->offset >= layout->sectionsEnd && end <= size &&
                (layout->certificateAt == 0 || end <= layout->certificateAt));

        std::unique_ptr<unpack::ArchiveSource> payload =
            unpack::RangeSource(unpack::MemorySource(bytes, size), record->offset, record->length);
        if (!unpack::PassesArchiveTest(*payload)) continue;
        const unpack::Archive archive = unpack::OpenArchive(std::move(payload));
        if (!archive) continue;
        (void)unpack::WalkEntries(archive.get(), "installer", "C:\\tolv",
                                  [](const unpack::EntryStep&, bool&) { return unpack::Failure::None; });
    }
    return 0;
}
