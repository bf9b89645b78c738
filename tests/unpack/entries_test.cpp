// What one entry becomes on disk: folders, files, names in code page 936,
// attributes and times.
#include <gtest/gtest.h>

#include "services/shell/handle.h"
#include "services/unpack/entry_info.h"
#include "tests/unpack/fixtures.h"
#include "services/shell/wide.h"

using namespace fixtures;

namespace {

// FILETIME counts 100 ns ticks from 1601; this many ticks lie between 1601 and the Unix epoch.
constexpr int64_t kUnixEpochTicks = 116444736000000000LL;
constexpr int64_t kTicksPerSecond = 10000000LL;
constexpr int64_t kDosTimeUnix = 1623752430;  // kDosTime: 2021-06-15 10:20:30, as UTC

// A FILETIME equal to kUnixEpochTicks gives 0. The division drops any part of a second.
int64_t UnixSeconds(const FILETIME& time) {
    const int64_t ticks = static_cast<int64_t>(static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime);
    return (ticks - kUnixEpochTicks) / kTicksPerSecond;
}

struct Times {
    int64_t access;
    int64_t write;
};

Times ReadTimes(const std::string& path) {
    UniqueFileHandle file(CreateFileW(shell::Utf16(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    FILETIME creation{}, access{}, write{};
    // On failure the zeroed FILETIMEs are still converted, so only the EXPECT reports the fault.
    EXPECT_TRUE(file && GetFileTime(file.get(), &creation, &access, &write)) << path;
    return {UnixSeconds(access), UnixSeconds(write)};
}

// u8 literals are char8_t, so the bytes are reinterpreted as char for std::string use.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(Entries, FoldersAndFiles) {
    Sandbox box;
    // A folder entry whose folders above it have no entries of their own.
    WriteZip(box / "a.zip", {Folder("data/"), Folder("data/deep/"), File("data/deep/a.txt", std::string(100000, 'z')),
                             File("top.bin", "stored"), File("empty.txt", ""), Folder("lone/a/b/")});
    Recorder recorder;
    ASSERT_EQ(recorder.Run(box / "a.zip", box / "out\\new"), 1);
    EXPECT_EQ(ListTree(box / "out\\new"),
              (std::vector<std::string>{"data\\", "data\\deep\\", "data\\deep\\a.txt", "empty.txt", "lone\\",
                                        "lone\\a\\", "lone\\a\\b\\", "top.bin"}));
    EXPECT_EQ(ReadText(box / "out\\new\\data\\deep\\a.txt"), std::string(100000, 'z'));
    EXPECT_EQ(ReadText(box / "out\\new\\top.bin"), "stored");
    EXPECT_EQ(ReadText(box / "out\\new\\empty.txt"), "");
}

TEST(Entries, StoredEntriesAreCopied) {
    Sandbox box;
    Entry stored = File("s.txt", std::string(40000, 's'));
    stored.deflate = false;
    WriteZip(box / "a.zip", {stored});
    Recorder recorder;
    ASSERT_EQ(recorder.Run(box / "a.zip", box / "out"), 1);
    EXPECT_EQ(ReadText(box / "out\\s.txt"), stored.data);
}

// Data of sizes around the copy buffers (16 KB, 1 MB) and the archive's read
// windows (64 KB), stored and deflated, in one archive: every byte arrives.
TEST(Entries, DataOfEverySizeArriveWhole) {
    Sandbox box;
    // 3 MiB + 7 bytes of noise from a fixed linear congruential generator, so the data barely
    // compresses and is the same on every run.
    std::string noise(3 * (1 << 20) + 7, '\0');
    uint32_t seed = 1;
    for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    const std::size_t sizes[] = {1, 16383, 16384, 16385, 65536, 65537, 1 << 20, (1 << 20) + 1, noise.size()};
    std::vector<Entry> entries;
    for (const std::size_t size : sizes) {
        for (const bool deflate : {false, true}) {
            // Each entry takes the last size bytes of the noise and is named like "16384.stored",
            // so every size appears once stored and once deflated.
            Entry e = File(std::to_string(size) + (deflate ? ".deflated" : ".stored"), noise.substr(noise.size() - size));
            e.deflate = deflate;
            entries.push_back(e);
        }
    }
    WriteZip(box / "a.zip", entries);
    Recorder recorder;
    ASSERT_EQ(recorder.Run(box / "a.zip", box / "out"), 1);
    for (const Entry& e : entries) EXPECT_TRUE(ReadText(box / "out\\" + e.name) == e.data) << e.name;
}

// Each pre-existing file carries read-only, hidden or system. The archive entries ask for the same
// bits in the low byte of external, where 0x27 is 0x20 | 0x04 | 0x02 | 0x01. Each file must still
// be replaced and end with none of the three bits.
TEST(Entries, ExistingProtectedFilesAreReplacedAndEveryFileEndsNormal) {
    Sandbox box;
    const struct {
        const char* name;
        DWORD before;
        uint32_t external;
    } cases[] = {
        {"ro.txt", FILE_ATTRIBUTE_READONLY, 0x01},
        {"hidden.txt", FILE_ATTRIBUTE_HIDDEN, 0x02},
        {"system.txt", FILE_ATTRIBUTE_SYSTEM, 0x04},
        {"all.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, 0x27},
        {"new.txt", 0, 0x00},
    };
    ASSERT_TRUE(CreateDirectoryW(shell::Utf16((box / "out")).c_str(), nullptr));
    std::vector<Entry> entries;
    for (const auto& c : cases) {
        if (c.before) {
            WriteBytes(box / "out\\" + c.name, Bytes{'o', 'l', 'd'});
            ASSERT_TRUE(SetFileAttributesW(shell::Utf16((box / "out\\" + c.name)).c_str(), c.before));
            ASSERT_EQ(GetFileAttributesW(shell::Utf16((box / "out\\" + c.name)).c_str()) & c.before, c.before) << c.name;
        }
        Entry e = File(c.name, std::string("new ") + c.name);
        e.external = c.external;
        entries.push_back(e);
    }
    WriteZip(box / "a.zip", entries);
    Recorder recorder;
    ASSERT_EQ(recorder.Run(box / "a.zip", box / "out"), 1);
    for (const auto& c : cases) {
        const std::string path = box / "out\\" + c.name;
        EXPECT_EQ(ReadText(path), std::string("new ") + c.name);
        EXPECT_EQ(GetFileAttributesW(shell::Utf16(path).c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), 0u)
            << c.name;
    }
}

// Expected values are Windows attribute bits: 0x80 normal, 0x01 read-only, 0x02 hidden, 0x04
// system, 0x10 folder, 0x20 archive. For example, 0x41ED0036 has the low byte 0x36 = 0x20 | 0x10 |
// 0x04 | 0x02, giving 0x80 | 0x36 = 0xB6.
TEST(Entries, DerivedAttributes) {
    const struct {
        uint32_t external;
        DWORD attributes;
    } cases[] = {
        {0x00000000, 0x81},                 // no Unix mode: read-only
        {0x81A40000, 0x80},                 // rw-r--r--
        {0x81240000, 0x81},                 // r--r--r--
        {0x81A40001, 0x81},                 // MS-DOS read-only wins
        {0x00000010, 0x91},                 // MS-DOS folder
        {0x41ED0000, 0x90},                 // Unix folder rwxr-xr-x
        {0x81A40020, 0xA0},                 // archive
        {0x81A40002, 0x82},                 // hidden
        {0x81A40004, 0x84},                 // system
        {0x41ED0036, 0xB6},                 // folder, archive, hidden, system
    };
    for (const auto& c : cases) EXPECT_EQ(unpack::DeriveAttributes(c.external), c.attributes) << std::hex << c.external;
}

TEST(Entries, Times) {
    // Extended-timestamp flag bit 1 means the last-write time, 2 the access time and 4 the
    // creation time; present times follow in that order. So flags 7 with {t1, t2, t3} give write
    // t1 and access t2. Where a time is absent, the MS-DOS time is used. Expected values are
    // written as {access, write}.
    const int32_t t1 = 1000000000, t2 = 1100000000, t3 = 1200000000;
    // A sub-field with tag 0x000A and 4 data bytes, which must be skipped to reach the "UT" field
    // that follows it.
    const Bytes unknownField = {0x0A, 0x00, 0x04, 0x00, 1, 2, 3, 4};
    const struct {
        const char* what;
        Bytes extra;
        Times expected;
    } cases[] = {
        {"MS-DOS time as UTC", {}, {kDosTimeUnix, kDosTimeUnix}},
        {"last-write only", ExtendedTimestamp(1, {t1}), {kDosTimeUnix, t1}},
        {"all three", ExtendedTimestamp(7, {t1, t2, t3}), {t2, t1}},
        {"after another sub-field", [&] {
             Bytes b = unknownField;
             const Bytes ut = ExtendedTimestamp(3, {t1, t2});
             b.insert(b.end(), ut.begin(), ut.end());
             return b;
         }(), {t2, t1}},
        {"flagged times past the end are ignored", ExtendedTimestamp(7, {t1}), {kDosTimeUnix, t1}},
        {"before 1970", ExtendedTimestamp(3, {-86400, -1}), {-1, -86400}},
    };
    Sandbox box;
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Entry e = File(std::string("t") + std::to_string(i), "x");
        e.localExtra = cases[i].extra;
        entries.push_back(e);
    }
    WriteZip(box / "a.zip", entries);
    Recorder recorder;
    ASSERT_EQ(recorder.Run(box / "a.zip", box / "out"), 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Times times = ReadTimes(box / std::string("out\\t") + std::to_string(i));
        EXPECT_EQ(times.write, cases[i].expected.write) << cases[i].what;
        EXPECT_EQ(times.access, cases[i].expected.access) << cases[i].what;
    }
}

// A reader that splits names at every "\" byte would cut these names inside a character. The
// expected tree keeps them whole.
TEST(Entries, DoubleByteNamesWithBackslashTrailBytes) {
    // 乗 is 81 5C and 誠 is D5 5C in code page 936: their second byte is "\".
    Sandbox box;
    WriteZip(box / "a.zip", {Folder("乗/"), Folder("乗/誠/"), File("乗/誠/表.txt", "gbk")});
    Recorder recorder;
    ASSERT_EQ(recorder.Run(box / "a.zip", box / "乗"), 1);
    EXPECT_EQ(ListTree(box / "乗"), (std::vector<std::string>{"乗\\", "乗\\誠\\", "乗\\誠\\表.txt"}));
    EXPECT_EQ(recorder.reports[0].entry, box / "乗\\乗\\");
    EXPECT_EQ(ReadText(box / "乗\\乗\\誠\\表.txt"), "gbk");
}

// Flagged names are UTF-8, others code page 936; characters outside it are
// written as they are named.
TEST(Entries, FlaggedNamesAreUtf8) {
    Sandbox box;
    Entry folder = Folder(Utf8(u8"数据/"));
    folder.flags = kUtf8Flag;
    Entry file = File(Utf8(u8"数据/乗.txt"), "utf8");
    file.flags = kUtf8Flag;
    Entry plain = File("数据/表.txt", "ansi");
    // Hangul and the emoji lie outside code page 936, yet the file must appear under exactly this
    // name.
    Entry korean = File(Utf8(u8"数据/설치 😀.txt"), "korean");
    korean.flags = kUtf8Flag;
    WriteZip(box / "a.zip", {folder, file, plain, korean});
    Recorder recorder;
    ASSERT_EQ(recorder.Run(box / "a.zip", box / "out"), 1);
    EXPECT_EQ(ReadText(box / "out\\数据\\乗.txt"), "utf8");
    EXPECT_EQ(ReadText(box / "out\\数据\\表.txt"), "ansi");
    EXPECT_EQ(ReadText(box / "out\\数据\\설치 😀.txt"), "korean");
    EXPECT_EQ(recorder.reports[1].entry, box / "out\\数据\\乗.txt");
}

// The existing folder and the file already in it are kept next to the new entry.
TEST(Entries, FolderEntryForAnExistingFolderChangesNothing) {
    Sandbox box;
    ASSERT_TRUE(CreateDirectoryW(shell::Utf16((box / "out")).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(shell::Utf16((box / "out\\data")).c_str(), nullptr));
    WriteBytes(box / "out\\data\\keep.txt", Bytes{'k'});
    WriteZip(box / "a.zip", {Folder("data/"), File("data/a.txt", "a")});
    Recorder recorder;
    ASSERT_EQ(recorder.Run(box / "a.zip", box / "out"), 1);
    EXPECT_EQ(ListTree(box / "out"), (std::vector<std::string>{"data\\", "data\\a.txt", "data\\keep.txt"}));
}

}  // namespace
