// The payload record and the image layout around it, from bytes: what the
// installer reads from its own image and the tool from an installer file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "services/unpack/payload_record.h"
#include "tests/pack/image_fixture.h"
#include "tools/pack/installer_file.h"
#include "tools/pack/sha256.h"

namespace {

using unpack::ImageForm;
using unpack::PayloadKind;
using unpack::PayloadRecord;
using fixtures::Image;

// Writes each digest byte as two lowercase hex digits in order, giving the 64-character form that
// the expected strings in the cases use.
std::string Hex(const std::array<uint8_t, 32>& digest) {
    std::string text;
    for (uint8_t b : digest) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        text += two;
    }
    return text;
}

TEST(Sha256, KnownDigestsWhateverThePiecesFedIn) {
    struct Case {
        std::string data;
        std::size_t piece;
        const char* digest;
    };
    // One million 'a' bytes, hashed whole and in odd-sized pieces, so the state carried between
    // Add calls is exercised across many blocks.
    const std::string million(1000000, 'a');
    const Case cases[] = {
        {"", 1, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", 1, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block's padding.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 7,
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {million, 1000000, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {million, 63, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {million, 65, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // The same digest must come out however the bytes are split: pieces of 63 give 15873 full
    // pieces and a last piece of 1 byte, and pieces of 65 give 15384 full pieces and a last piece
    // of 40. Either way the pieces cross 64-byte block edges at different points. For the empty
    // input the loop never runs, so Finish works on no input at all.
    for (const Case& c : cases) {
        pack::Sha256 hash;
        for (std::size_t at = 0; at < c.data.size(); at += c.piece)
            hash.Add(reinterpret_cast<const uint8_t*>(c.data.data()) + at, std::min(c.piece, c.data.size() - at));
        EXPECT_EQ(c.digest, Hex(hash.Finish())) << c.data.size() << " bytes in pieces of " << c.piece;
    }
}

// A valid carried record that the refusal cases start from. Every digest byte is 0xAB, so a digest
// that is lost or zeroed is noticed.
PayloadRecord Carried() {
    PayloadRecord record{PayloadKind::Carried, 0x2000, 1000, {}};
    record.sha256.fill(0xAB);
    return record;
}

TEST(PayloadRecord, RoundTripsEveryKind) {
    PayloadRecord beside{PayloadKind::Beside, 0, 77, {}};
    // Only the last digest byte is set, so a round trip that drops or shifts the final byte fails.
    beside.sha256[31] = 1;
    // A default-constructed record, a carried one and a beside one, each encoded and parsed back,
    // with every field compared.
    for (const PayloadRecord& record : {PayloadRecord{}, Carried(), beside}) {
        const auto bytes = unpack::EncodePayloadRecord(record);
        const auto parsed = unpack::ParsePayloadRecord(bytes.data(), bytes.size());
        ASSERT_TRUE(parsed);
        EXPECT_EQ(record.kind, parsed->kind);
        EXPECT_EQ(record.offset, parsed->offset);
        EXPECT_EQ(record.length, parsed->length);
        EXPECT_EQ(record.sha256, parsed->sha256);
    }
}

TEST(PayloadRecord, RefusesWhatNoToolWrites) {
    struct Case {
        const char* what;
        std::size_t at;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"another magic", 7, {2}},
        {"an unknown kind", 8, {3}},
        {"a reserved field in use", 12, {1}},
        {"a carried payload of no bytes", 24, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"an offset and length that overflow", 16, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"a payload beside with an offset: kind 2", 8, {2}},
        {"no payload, yet a length: kind 0", 8, {0}},
    };
    // Each case rewrites bytes of a valid carried encoding at one position, so only that change
    // can be why the parse fails. The positions used are 7 in the magic, 8 the kind, 12 reserved,
    // 16 the offset and 24 the length. With an offset of all 0xFF, adding the length of 1000
    // overflows 64 bits. Kinds 2 and 0 keep the carried offset 0x2000 and length 1000, which those
    // kinds must not have.
    for (const Case& c : cases) {
        auto bytes = unpack::EncodePayloadRecord(Carried());
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.at));
        EXPECT_FALSE(unpack::ParsePayloadRecord(bytes.data(), bytes.size())) << c.what;
    }
    const auto bytes = unpack::EncodePayloadRecord(Carried());
    // One byte short of a whole record, and no bytes at all, are both refused.
    EXPECT_FALSE(unpack::ParsePayloadRecord(bytes.data(), bytes.size() - 1)) << "a record cut short";
    EXPECT_FALSE(unpack::ParsePayloadRecord(nullptr, 0));
}

TEST(ImageLayout, FindsTheRecordInTheFileAndInTheMappedImage) {
    Image image;
    // Signs the fixture image with a certificate at file offset 0x800 of 0x100 bytes, which then
    // shows up as certificateAt and certificateSize.
    image.Sign(0x800, 0x100);
    const auto file = unpack::ReadImageLayout(image.bytes.data(), image.bytes.size(), ImageForm::File);
    ASSERT_TRUE(file);
    EXPECT_EQ(0x400u, file->recordAt);
    EXPECT_EQ(0x400u, file->recordFileAt);
    EXPECT_EQ(0x600u, file->sectionsEnd);
    EXPECT_EQ(0x200u, file->fileAlignment);
    // The PE signature and file header take 24 bytes, and the checksum lies 64 bytes into the
    // optional header.
    EXPECT_EQ(image.pe + 24 + 64u, file->checksumAt);
    EXPECT_EQ(0x800u, file->certificateAt);
    EXPECT_EQ(0x100u, file->certificateSize);
    const auto record = unpack::ImageRecord(image.bytes.data(), image.bytes.size(), *file);
    ASSERT_TRUE(record);
    EXPECT_EQ(PayloadKind::None, record->kind);

    // In mapped form the record is looked for at its loaded address, 0x2000, while recordFileAt
    // still gives its file position, 0x400.
    const auto mapped = unpack::ReadImageLayout(image.bytes.data(), image.bytes.size(), ImageForm::Mapped);
    ASSERT_TRUE(mapped);
    EXPECT_EQ(0x2000u, mapped->recordAt);
    EXPECT_EQ(0x400u, mapped->recordFileAt);
    // The mapped bytes given here end before 0x2000: no record is read from outside them.
    EXPECT_FALSE(unpack::ImageRecord(image.bytes.data(), image.bytes.size(), *mapped));
}

TEST(ImageLayout, RefusesHeadersCutShortOrInconsistent) {
    struct Case {
        const char* what;
        std::size_t size;  // bytes given, 0 for all
        std::size_t at;
        uint64_t value;
        int width;
    };
    Image plain;
    const Case cases[] = {
        {"not MZ", 0, 0, 'X', 1},
        {"a PE header beyond the bytes", 0, 0x3C, 0x7FFFFFFC, 4},
        {"no PE signature", 0, plain.pe, 'X', 1},
        {"an unknown optional header", 0, plain.pe + 24, 0x30B, 2},
        {"more directories than the optional header holds", 0, plain.pe + 24 + 108, 29, 4},
        {"a section table beyond the bytes", 0, plain.pe + 6, 0xFFFF, 2},
        {"the record section too small for a record", 0, plain.pe + 24 + 240 + 40 + 16, 63, 4},
        {"a second record section", 0, plain.pe + 24 + 240, 0, 8},
        {"the section table cut short", plain.pe + 24 + 240 + 40, 0, 'M', 1},
    };
    // Width 8 copies a section name. Any other width writes the value in that many bytes. A
    // non-zero size cuts the image short. In the last case, 'M' at 0 leaves the bytes as they
    // were, so only the cut at the end of the first section header fails the read. The offsets are
    // PE fields: 0x3C is the PE header offset, pe+6 the section count and pe+24 the optional
    // header magic. At pe+24+108 is the directory count of a 240-byte optional header. Section
    // headers are 40 bytes each, with the raw size 16 bytes in, so 63 is one byte less than the
    // 64-byte record.
    for (const Case& c : cases) {
        Image image;
        if (c.width == 8) std::memcpy(&image.bytes[c.at], ".tolvpay", 8);
        else image.Put(c.at, c.value, c.width);
        const std::size_t size = c.size ? c.size : image.bytes.size();
        EXPECT_FALSE(unpack::ReadImageLayout(image.bytes.data(), size, ImageForm::File)) << c.what;
    }
}

TEST(CarriedRange, LiesAfterTheSectionsAndBeforeTheSignature) {
    unpack::ImageLayout layout;
    layout.sectionsEnd = 0x600;
    unpack::ImageLayout signedLayout = layout;
    signedLayout.certificateAt = 0x1000;
    struct Case {
        const char* what;
        const unpack::ImageLayout& layout;
        uint64_t offset, length, fileSize;
        bool fits;
    };
    const Case cases[] = {
        {"right after the sections, to the end", layout, 0x600, 0x200, 0x800, true},
        {"inside the sections", layout, 0x400, 0x400, 0x800, false},
        {"past the end of a cut file", layout, 0x600, 0x201, 0x800, false},
        {"an offset past the end", layout, 0x900, 1, 0x800, false},
        {"up to the signature", signedLayout, 0x600, 0xA00, 0x1400, true},
        {"into the signature", signedLayout, 0x600, 0xA01, 0x1400, false},
    };
    // The range must start at or after sectionsEnd and end at or before certificateAt, or before
    // the file size when unsigned. For example, 0x600 + 0x200 = 0x800 fits exactly, and 0x600 +
    // 0xA01 = 0x1001 runs into the signature at 0x1000.
    for (const Case& c : cases) {
        const PayloadRecord record{PayloadKind::Carried, c.offset, c.length, {}};
        EXPECT_EQ(c.fits, unpack::CarriedRangeFits(record, c.layout, c.fileSize)) << c.what;
    }
    const PayloadRecord beside{PayloadKind::Beside, 0, 0x200, {}};
    EXPECT_FALSE(unpack::CarriedRangeFits(beside, layout, 0x800)) << "a payload beside is no range of the installer";
}

TEST(CarriedOffset, FileAlignedAndRefusedOver4GiB) {
    pack::InstallerFile installer;
    installer.image.resize(0x5F0);
    installer.layout.fileAlignment = 0x200;
    // An image of 0x5F0 bytes rounded up to the 0x200 file alignment puts the payload at 0x600.
    // Its end must stay within 32 bits: 0x600 + (0xFFFFFFFF − 0x600) is exactly 0xFFFFFFFF and is
    // accepted, while one byte more reaches 0x100000000 and is refused.
    EXPECT_EQ(std::optional<uint64_t>(0x600), pack::CarriedOffset(installer, 1000));
    EXPECT_EQ(std::optional<uint64_t>(0x600), pack::CarriedOffset(installer, 0xFFFFFFFFull - 0x600));
    EXPECT_FALSE(pack::CarriedOffset(installer, 0xFFFFFFFFull - 0x5FF));
    EXPECT_FALSE(pack::CarriedOffset(installer, 0x100000000ull));
}

}  // namespace
