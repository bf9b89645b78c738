// The unpack of a carried solid payload, through the same writer as a ZIP's:
// the tree comes out whole; a file the caller keeps is decoded through and
// not written; damaged streams and lying indexes fail at the right place,
// with nothing of the failing file left; the listing for the space check is
// the index's.
#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd/zstd.h>

#include "services/shell/wide.h"
#include "services/unpack/entry_list.h"
#include "services/unpack/solid_format.h"
#include "tests/unpack/fixtures.h"

namespace {

using fixtures::Bytes;

struct SolidFile {
    std::string name;  // "/"-separated; a folder's ends in "/"
    std::string data;
};

std::string Text(char seed, std::size_t lines) {
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) {
        text += seed;
        text += std::to_string(i * 7919 % 100003);
        text += "\r\n";
    }
    return text;
}

const std::vector<SolidFile> kTree = {
    {"docs/", ""}, {"docs/a.txt", Text('a', 40000)}, {"b.txt", Text('b', 30000)}, {"c.txt", "c"}, {"Tolvane.exe", "exe"}};

// The payload of files, in their order: the index, then one frame at level 3.
Bytes SolidPayload(const std::vector<SolidFile>& files) {
    std::vector<unpack::EntryInfo> entries;
    std::string data;
    for (const SolidFile& file : files) {
        unpack::EntryInfo entry;
        entry.name = file.name;
        const bool folder = file.name.back() == '/';
        entry.attributes = folder ? unpack::kAttributeDirectory : unpack::kAttributeNormal;
        entry.times.lastWrite = 132683100300000000ull;
        entry.uncompressedSize = file.data.size();
        entry.crc = folder ? 0 : static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(file.data.data()),
                                                              static_cast<uInt>(file.data.size())));
        entries.push_back(entry);
        data += file.data;
    }
    Bytes payload = unpack::EncodeSolidIndex(entries);
    const std::size_t at = payload.size();
    payload.resize(at + ZSTD_compressBound(data.size()));
    const std::size_t frame = ZSTD_compress(payload.data() + at, payload.size() - at, data.data(), data.size(), 3);
    payload.resize(at + frame);
    return payload;
}

// The payload at path, unpacked from its range as the installer unpacks its own.
struct Unpacked {
    int result = 0;
    unpack::FailureInfo failure;
};
Unpacked UnpackRange(const std::string& path, const std::string& destination, const unpack::Unpacker& unpacker = {}) {
    UniqueFileHandle file(CreateFileW(shell::Utf16(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    EXPECT_TRUE(GetFileSizeEx(file.get(), &size));
    Unpacked unpacked;
    unpacked.result = unpack::UnpackArchive(
        unpacker, unpack::ArchiveRange{file.get(), 0, static_cast<uint64_t>(size.QuadPart), path}, destination,
        &unpacked.failure);
    return unpacked;
}

TEST(Solid, UnpacksTheTreeWhole) {
    fixtures::Sandbox box;
    fixtures::WriteBytes(box / "payload", SolidPayload(kTree));
    const Unpacked unpacked = UnpackRange(box / "payload", box / "out");
    ASSERT_EQ(1, unpacked.result) << static_cast<int>(unpacked.failure.kind) << " " << unpacked.failure.path;
    EXPECT_EQ((std::vector<std::string>{"Tolvane.exe", "b.txt", "c.txt", "docs\\", "docs\\a.txt"}),
              fixtures::ListTree(box / "out"));
    for (const SolidFile& file : kTree) {
        if (file.name.back() == '/') continue;
        EXPECT_EQ(file.data, fixtures::ReadText(box / "out\\" + file.name)) << file.name;
    }
}

// A kept file's data lie between the written ones: they are decoded through, and the next file is right.
TEST(Solid, PassesOverAKeptFile) {
    fixtures::Sandbox box;
    fixtures::WriteBytes(box / "payload", SolidPayload(kTree));
    unpack::Unpacker unpacker;
    unpacker.beforeEntry = [](uint32_t, const unpack::EntryInfo& entry) {
        unpack::EntryAnswer answer;
        answer.keep = entry.name == "docs/a.txt";
        return answer;
    };
    const Unpacked unpacked = UnpackRange(box / "payload", box / "out", unpacker);
    ASSERT_EQ(1, unpacked.result);
    EXPECT_FALSE(fixtures::Exists(box / "out\\docs\\a.txt"));
    EXPECT_EQ(kTree[2].data, fixtures::ReadText(box / "out\\b.txt"));
    EXPECT_EQ("exe", fixtures::ReadText(box / "out\\Tolvane.exe"));
}

TEST(Solid, ListsTheIndexForTheSpaceCheck) {
    fixtures::Sandbox box;
    std::vector<SolidFile> tree = kTree;
    tree.push_back({"../up.txt", "x"});
    fixtures::WriteBytes(box / "payload", SolidPayload(tree));
    UniqueFileHandle file(CreateFileW(shell::Utf16(box / "payload").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    const auto listed = unpack::ListEntries(
        unpack::ArchiveRange{file.get(), 0, fixtures::ReadBytes(box / "payload").size(), "payload"}, "C:\\tolv");
    ASSERT_TRUE(listed);
    ASSERT_EQ(tree.size(), listed->size());
    EXPECT_EQ("C:\\tolv\\docs\\", (*listed)[0].path);
    EXPECT_TRUE((*listed)[0].folder);
    EXPECT_EQ(kTree[1].data.size(), (*listed)[1].size);
    EXPECT_TRUE((*listed)[4].usable);
    EXPECT_FALSE((*listed)[5].usable);
}

// Damage to the good payload, where it shows and how.
struct Damage {
    const char* what;
    void (*apply)(Bytes& payload, std::size_t frameAt);
    unpack::Failure kind;
    const char* path;  // the entry that fails ("" for the payload itself); nothing of it may be left
};

// The last entry's CRC-32 field, with the index's own CRC-32 made to agree.
void BreakLastCrc(Bytes& payload, std::size_t frameAt) {
    payload[frameAt - 1] ^= 1;
    const uLong crc = crc32(0, payload.data() + unpack::kSolidHeaderSize,
                            static_cast<uInt>(frameAt - unpack::kSolidHeaderSize));
    for (int i = 0; i < 4; ++i) payload[24 + i] = static_cast<unsigned char>(crc >> (8 * i));
}

TEST(Solid, DamageFailsWhereItShows) {
    const Damage cases[] = {
        {"the frame's magic", [](Bytes& p, std::size_t at) { p[at] ^= 0x40; }, unpack::Failure::EntryUnreadable,
         "docs\\a.txt"},
        {"the frame cut short", [](Bytes& p, std::size_t at) { p.resize(at + 100); }, unpack::Failure::EntryUnreadable,
         "docs\\a.txt"},
        {"a byte after the frame", [](Bytes& p, std::size_t) { p.push_back(0); }, unpack::Failure::EntryUnreadable, ""},
        {"the last entry's CRC-32", BreakLastCrc, unpack::Failure::DataCorrupt, "Tolvane.exe"},
        {"a flipped byte in the index", [](Bytes& p, std::size_t) { p[unpack::kSolidHeaderSize + 3] ^= 1; },
         unpack::Failure::NotAnArchive, ""},
        {"a count above the index's", [](Bytes& p, std::size_t) { p[8] += 1; }, unpack::Failure::NotAnArchive, ""},
        {"a byte of the first file's data", [](Bytes& p, std::size_t at) { p[at + 40] ^= 0x20; },
         unpack::Failure::DataCorrupt, "docs\\a.txt"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::Sandbox box;
        Bytes payload = SolidPayload(kTree);
        std::size_t indexLength = 0;
        for (int i = 0; i < 4; ++i) indexLength |= std::size_t{payload[12 + i]} << (8 * i);
        c.apply(payload, unpack::kSolidHeaderSize + indexLength);
        fixtures::WriteBytes(box / "payload", payload);
        const Unpacked unpacked = UnpackRange(box / "payload", box / "out");
        EXPECT_EQ(0, unpacked.result);
        EXPECT_EQ(c.kind, unpacked.failure.kind);
        const std::string path = *c.path ? box / "out\\" + c.path : box / "payload";
        EXPECT_EQ(path, unpacked.failure.path);
        if (*c.path) {
            EXPECT_FALSE(fixtures::Exists(path));
        }
    }
}

}  // namespace
