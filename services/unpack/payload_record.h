#pragma once
// The payload record: a fixed block in the installer's own section that says
// where its payload is and what its SHA-256 is. The payload tool fills it in;
// the installer reads it from its own image. Plain bytes in, checked values
// out: no system calls, so that it builds everywhere and can be fuzzed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace unpack {

// The section that holds the record, and the record's size in it.
constexpr char kRecordSectionName[8] = {'.', 't', 'o', 'l', 'v', 'p', 'a', 'y'};
constexpr std::size_t kRecordSize = 64;
// The first bytes of a record, as the installer is built with it.
constexpr std::array<uint8_t, 8> kRecordMagic = {'T', 'o', 'l', 'v', 'P', 'a', 'y', 1};

enum class PayloadKind : uint32_t {
    None = 0,     // qzr.dat beside the installer, unchecked
    Carried = 1,  // bytes [offset, offset + length) of the installer's own file
    Beside = 2,   // qzr.dat beside the installer, exactly length bytes
};

// The payload's digest is the SHA-256 of its chunks' SHA-256s, one after the
// other: each kDigestChunk bytes of the payload in turn, the last one
// shorter. The chunks can be hashed on several cores at once.
constexpr uint64_t kDigestChunk = uint64_t{1} << 20;

struct PayloadRecord {
    PayloadKind kind = PayloadKind::None;
    uint64_t offset = 0;
    uint64_t length = 0;
    std::array<uint8_t, 32> sha256{};  // the payload's digest, as above
};

// Layout: magic (8), kind (4), reserved zero (4), offset (8), length (8),
// SHA-256 (32), little-endian. Empty for a block that is not a record: wrong
// magic, unknown kind, a nonzero reserved field, a kind None with a range or
// a digest, a payload without bytes, a Beside with an offset, or an offset
// and length that overflow.
std::optional<PayloadRecord> ParsePayloadRecord(const uint8_t* bytes, std::size_t size);
std::array<uint8_t, kRecordSize> EncodePayloadRecord(const PayloadRecord& record);

// How the image's bytes lie: as in its file, or as the loader mapped them.
enum class ImageForm { File, Mapped };

// What the installer and the tool need of a PE image. Offsets ending in At
// are of the headers' own fields, in the image's bytes.
struct ImageLayout {
    uint32_t fileAlignment = 0;
    uint64_t symbolTableFieldAt = 0;    // the file header's PointerToSymbolTable, NumberOfSymbols after it
    uint64_t checksumAt = 0;        // file offset of the optional header's CheckSum
    uint64_t certificateEntryAt = 0;  // the certificate table's data directory entry, 0 when there is none
    uint64_t sectionTableAt = 0;
    uint32_t sectionCount = 0;
    uint64_t headersSize = 0;       // SizeOfHeaders
    uint64_t sectionsEnd = 0;       // end of the last section's data in the file
    uint32_t certificateAt = 0;     // the certificate table (file offset), 0 when unsigned
    uint32_t certificateSize = 0;
    uint32_t symbolTableAt = 0;     // the COFF symbol table, 0 when there is none
    uint32_t symbolCount = 0;       // its symbols: none in a stripped image, whose table holds only long section names
    bool hasRecordSection = false;
    uint64_t recordAt = 0;          // where the record lies in the image's form
    uint64_t recordFileAt = 0;      // and in the file
};

// The layout of the PE image whose headers and section table are in
// bytes[0, size); empty when they are cut short or inconsistent, when two
// sections claim the record, or the record section is too small for one.
std::optional<ImageLayout> ReadImageLayout(const uint8_t* bytes, std::size_t size, ImageForm form);

// The record of an image in bytes[0, size) with that layout; empty without a
// record section, when the record lies outside the bytes, or does not parse.
std::optional<PayloadRecord> ImageRecord(const uint8_t* bytes, std::size_t size, const ImageLayout& layout);

// Whether a carried payload's range lies in a file of fileSize bytes after
// every section and before the certificate table, if any.
bool CarriedRangeFits(const PayloadRecord& record, const ImageLayout& layout, uint64_t fileSize);

}  // namespace unpack
