/*
 * Finds this installer's payload and checks it against the payload record in the running program's
 * own image. ReadOwnRecord parses the mapped image; LocatePayload derives from it whether the
 * payload is the installer itself or the file beside it, and whether it must be checked.
 * OpenCheckedPayload reads the record again, opens the file with read sharing only, compares its
 * size and SHA-256 digest with the record, and returns the open handle with the range to unpack.
 */
#include "installer/engine/payload/check.h"
#include "installer/product.h"

#include "services/shell/shell.h"
#include "services/unpack/payload_hash.h"
#include "services/unpack/payload_record.h"
#include "services/shell/wide.h"

namespace installer {

namespace {

struct OwnRecord {
    unpack::ImageLayout layout;
    std::optional<unpack::PayloadRecord> record;  // empty: the record section holds no record
};

// The record as the loader mapped this program's image; empty without a
// record section.
std::optional<OwnRecord> ReadOwnRecord() {
    // The base of the running executable's mapped image; e_lfanew leads from its DOS header to the
    // NT headers and SizeOfImage.
    const auto* base = reinterpret_cast<const uint8_t*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const std::size_t size = nt->OptionalHeader.SizeOfImage;
    // Parsed as mapped, since these are the loaded image's bytes and not the file on disk.
    const std::optional<unpack::ImageLayout> layout = unpack::ReadImageLayout(base, size, unpack::ImageForm::Mapped);
    if (!layout || !layout->hasRecordSection) return std::nullopt;
    return OwnRecord{*layout, unpack::ImageRecord(base, size, *layout)};
}

}  // namespace

PayloadPlace LocatePayload() {
    const std::optional<OwnRecord> own = ReadOwnRecord();
    const bool carried = own && own->record && own->record->kind == unpack::PayloadKind::Carried;
    // No record section: beside, unchecked. A section without a record: recorded, so
    // OpenCheckedPayload fails and the payload counts as damaged. Kind None: unchecked.
    const bool recorded = own && (!own->record || own->record->kind != unpack::PayloadKind::None);
    return {carried ? shell::OwnPath() : shell::OwnFolder() + "\\" + product::kPayloadBeside, recorded};
}

std::optional<CheckedPayload> OpenCheckedPayload(const PayloadPlace& place) {
    const std::optional<OwnRecord> own = ReadOwnRecord();
    // The same cases LocatePayload treats as unchecked, plus a section without a record, give no
    // checked payload.
    if (!own || !own->record || own->record->kind == unpack::PayloadKind::None) return std::nullopt;
    const unpack::PayloadRecord& record = *own->record;
    // Read sharing only: no one may write, rename or delete it until the unpack is done.
    CheckedPayload payload{UniqueFileHandle(CreateFileW(shell::Utf16(place.path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)),
                           {}};
    LARGE_INTEGER size;
    if (!payload.file || !GetFileSizeEx(payload.file.get(), &size)) return std::nullopt;
    const auto fileSize = static_cast<uint64_t>(size.QuadPart);
    // A carried payload must lie within the installer file as its layout allows; a payload beside
    // it must be exactly the recorded length.
    const bool fits = record.kind == unpack::PayloadKind::Carried ? unpack::CarriedRangeFits(record, own->layout, fileSize)
                                                                  : fileSize == record.length;
    if (!fits || unpack::PayloadDigest(payload.file.get(), record.offset, record.length) != record.sha256)
        return std::nullopt;
    // The range holds the raw handle that payload.file owns, so it is usable only while this
    // CheckedPayload lives.
    payload.range = {payload.file.get(), record.offset, record.length, place.path};
    return payload;
}

}  // namespace installer
