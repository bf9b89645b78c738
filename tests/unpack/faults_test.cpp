// Runs that fail: missing or broken archives, entries that cannot be written,
// names that would leave the destination, data that do not check out, and
// archives whose directory ends before its declared end.
#include <gtest/gtest.h>

#include "services/shell/handle.h"
#include "tests/unpack/fixtures.h"
#include "services/shell/wide.h"

using namespace fixtures;
using unpack::Failure;

namespace {

TEST(Faults, MissingArchive) {
    // A path with no file behind it and an empty path both count as a missing archive; the empty
    // string is passed as it is rather than joined to the sandbox.
    for (const char* archive : {"missing.zip", ""}) {
        Sandbox box;
        Recorder recorder;
        unpack::FailureInfo failure;
        // A missing archive is the one case here that returns -1, and the run stops before the
        // destination is made, unlike the other faults, which return 0.
        EXPECT_EQ(recorder.Run(*archive ? box / archive : std::string(), box / "out", &failure), -1);
        EXPECT_EQ(recorder.percents(), std::vector<int32_t>{0});
        // The single report, at percent 0, carries an empty entry.
        EXPECT_EQ(recorder.reports[0].entry, "");
        EXPECT_FALSE(Exists(box / "out"));
        EXPECT_EQ(failure.kind, Failure::ArchiveMissing);
    }
}

TEST(Faults, NoArchiveAtThePath) {
    Sandbox box;
    WriteZip(box / "good.zip", {File("a.txt", "x")});
    const Bytes good = ReadBytes(box / "good.zip");
    // Each patched copy differs from the good archive in one byte; patched(2, 0x05) changes a byte
    // of the signature at offset 0, so the file no longer begins with a local header.
    auto patched = [&](std::size_t at, unsigned char value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    // Keeps every byte before the first central directory record, so the local headers and data
    // are intact but the directory and everything after it are gone.
    Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(ReadLayout(good).central[0]));
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"shorter than 32 bytes", Bytes(good.begin(), good.begin() + 31)},
        {"no local header first", patched(2, 0x05)},
        {"bytes 24..27 below 1", [&] {
             Bytes b = good;
             Put32(b, 24, 0);
             return b;
         }()},
        {"central directory lost", truncated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(box / "bad.zip", c.bytes);
        Recorder recorder;
        unpack::FailureInfo failure;
        // Input that is not an archive returns 0, not -1: the destination is made, stays empty,
        // and only the opening 0 report is sent.
        EXPECT_EQ(recorder.Run(box / "bad.zip", box / "out", &failure), 0);
        EXPECT_EQ(recorder.percents(), std::vector<int32_t>{0});
        EXPECT_EQ(failure.kind, Failure::NotAnArchive);
        EXPECT_TRUE(Exists(box / "out"));
        EXPECT_TRUE(ListTree(box / "out").empty());
    }
    Recorder recorder;
    // A folder at the archive path is refused the same way; only the result is checked, with no
    // failure record passed.
    EXPECT_EQ(recorder.Run(box.root(), box / "out"), 0) << "a folder at the archive path";
}

TEST(Faults, DestinationCannotBeMade) {
    Sandbox box;
    WriteZip(box / "a.zip", {File("a.txt", "x")});
    Recorder recorder;
    unpack::FailureInfo failure;
    // Relies on Q:\nowhere being impossible to make on the test machine; the run then fails after
    // only the 0 report.
    EXPECT_EQ(recorder.Run(box / "a.zip", "Q:\\nowhere\\out", &failure), 0);
    EXPECT_EQ(recorder.percents(), std::vector<int32_t>{0});
    EXPECT_EQ(failure.kind, Failure::FolderNotMade);
}

// Two entries: a good one, then the one under test. A failing second entry
// leaves the first, reports 0 and 100, and ends with result 0.
struct SecondEntryCase {
    const char* what;
    Entry entry;
    Failure failure;
};

// Only c.failure is read from the case, which lets callers pass an empty entry. The final report,
// at 100, still carries ok.txt as its entry, and ok.txt keeps its content despite the later
// failure.
void ExpectSecondEntryFails(const SecondEntryCase& c, const std::string& archive, Sandbox& box) {
    Recorder recorder;
    unpack::FailureInfo failure;
    EXPECT_EQ(recorder.Run(archive, box / "out", &failure), 0);
    EXPECT_EQ(recorder.percents(), (std::vector<int32_t>{0, 100}));
    EXPECT_EQ(recorder.reports.back().entry, box / "out\\ok.txt");
    EXPECT_EQ(failure.kind, c.failure);
    EXPECT_EQ(ReadText(box / "out\\ok.txt"), "ok");
}

TEST(Faults, EntriesThatCannotBeWrittenOrNamed) {
    // 0xC3 opens a two-byte UTF-8 sequence but '(' is not a continuation byte, so the name is
    // invalid once read as UTF-8.
    Entry badUtf8 = File("\xC3\x28.txt", "x");
    // With kUtf8Flag the name is judged as UTF-8; the case without the flag below shows that other
    // names are judged in code page 936.
    badUtf8.flags = kUtf8Flag;
    const SecondEntryCase cases[] = {
        {"file without its folder", File("data/a.txt", "a"), Failure::FileNotWritten},
        {"name ending in / without folder attributes", File("dir/", ""), Failure::FileNotWritten},
        {"folder with an impossible name", Folder("bad*name/"), Failure::FolderNotMade},
        {"folder below a file", Folder("ok.txt/sub/"), Failure::FolderNotMade},
        {"stored name of 260 bytes", File(std::string(260, 'n'), "x"), Failure::UnsafeName},
        {"name not valid in code page 936", File("\x81\x20.txt", "x"), Failure::UnsafeName},
        {"invalid UTF-8 name", badUtf8, Failure::UnsafeName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox box;
        // Each case gets its own sandbox and archive. Whatever the failure kind, the tree
        // afterwards holds only ok.txt, so a failed entry leaves neither a file nor a partly made
        // folder.
        WriteZip(box / "a.zip", {File("ok.txt", "ok"), c.entry});
        ExpectSecondEntryFails(c, box / "a.zip", box);
        EXPECT_EQ(ListTree(box / "out"), std::vector<std::string>{"ok.txt"});
    }
}

TEST(Faults, FileInUseIsNotReplaced) {
    Sandbox box;
    ASSERT_TRUE(CreateDirectoryW(shell::Utf16((box / "out")).c_str(), nullptr));
    WriteBytes(box / "out\\busy.txt", Bytes{'o', 'l', 'd'});
    // Share mode 0 opens busy.txt exclusively, so the run cannot open it to replace it and must
    // report FileInUse.
    UniqueFileHandle busy(
        CreateFileW(shell::Utf16((box / "out\\busy.txt")).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(busy);
    WriteZip(box / "a.zip", {File("ok.txt", "ok"), File("busy.txt", "new")});
    ExpectSecondEntryFails({"busy", {}, Failure::FileInUse}, box / "a.zip", box);
    // Closes the exclusive handle first; ReadBytes opens with read sharing only and would fail
    // while it is held.
    busy.reset();
    EXPECT_EQ(ReadText(box / "out\\busy.txt"), "old");
}

TEST(Faults, NamesThatLeaveTheDestinationAreRefused) {
    // Parent steps, rooted and drive-relative paths, an alternate data stream of ok.txt, a name
    // that resolves to the destination itself, a UNC path, and components padded with spaces or
    // dots.
    const char* names[] = {"../evil.txt", "a/../../evil.txt", "/evil.txt", "\\evil.txt", "C:evil.txt",
                           "c:/evil.txt", ".. /evil.txt", ".../evil.txt", "ok.txt:stream", "a/..",
                           "\\\\server\\share\\evil.txt"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Sandbox box;
        WriteZip(box / "a.zip", {File("ok.txt", "ok"), File(name, "evil")});
        ExpectSecondEntryFails({name, {}, Failure::UnsafeName}, box / "a.zip", box);
        // Listing the whole sandbox catches a name that climbed one level out of out, which is
        // where ../evil.txt would land.
        EXPECT_EQ(ListTree(box.root()), (std::vector<std::string>{"a.zip", "out\\", "out\\ok.txt"}));
        // Rooted and drive-qualified names would land at the root of a drive rather than in the
        // sandbox.
        EXPECT_FALSE(Exists("C:\\evil.txt"));
    }
}

// A device name opens the device, not a file: what is written goes nowhere
// (NUL) while the run would count the entry as installed.
TEST(Faults, NamesOfDevicesAreRefused) {
    // Device names are tried in mixed case, with an extension, with a space before the extension,
    // and inside a subfolder.
    const char* names[] = {"NUL", "nul.dll", "con.txt", "a/AUX", "Prn .log", "com1.txt", "LPT9"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Sandbox box;
        // Folder a/ exists so that a/AUX has a real parent and can be refused for its name alone.
        WriteZip(box / "a.zip", {File("ok.txt", "ok"), Folder("a/"), File(name, "lost")});
        Recorder recorder;
        unpack::FailureInfo failure;
        EXPECT_EQ(recorder.Run(box / "a.zip", box / "out", &failure), 0);
        EXPECT_EQ(failure.kind, Failure::UnsafeName);
        EXPECT_EQ(ListTree(box / "out"), (std::vector<std::string>{"a\\", "ok.txt"}));
    }
    Sandbox box;
    // Names that only begin like device names are ordinary files, so all four are written and the
    // run returns 1.
    WriteZip(box / "a.zip", {File("console.txt", "1"), File("com10.txt", "2"), File("lpt.txt", "3"), File("nul_.txt", "4")});
    Recorder recorder;
    ASSERT_EQ(recorder.Run(box / "a.zip", box / "out"), 1);
    EXPECT_EQ(ListTree(box / "out"), (std::vector<std::string>{"com10.txt", "console.txt", "lpt.txt", "nul_.txt"}));
}

TEST(Faults, NamesThatStayInsideAreKept) {
    Sandbox box;
    // Dots inside a name are kept and a leading ./ is dropped, so ./c.txt lands as c.txt at the
    // top of the destination.
    WriteZip(box / "a.zip", {Folder("a/"), File("a/..b.txt", "1"), File("a/b..txt", "2"), File("./c.txt", "3")});
    Recorder recorder;
    ASSERT_EQ(recorder.Run(box / "a.zip", box / "out"), 1);
    EXPECT_EQ(ListTree(box / "out"), (std::vector<std::string>{"a\\", "a\\..b.txt", "a\\b..txt", "c.txt"}));
}

TEST(Faults, DestinationPathMustFitMaxPath) {
    Sandbox box;
    const std::string destination = box / std::string(150, 'd');
    // A full path must fit in MAX_PATH - 1 = 259 characters, leaving room for the terminator, and
    // it is the destination, a backslash and the name. With a 200-character destination, room is
    // 259 - 201 = 58: a 58-character name makes exactly 259, and one more character is refused.
    const std::size_t room = MAX_PATH - 1 - (destination.size() + 1);  // longest name that fits
    WriteZip(box / "a.zip", {File(std::string(room, 'f'), "fits"), File(std::string(room + 1, 'g'), "too long")});
    Recorder recorder;
    unpack::FailureInfo failure;
    EXPECT_EQ(recorder.Run(box / "a.zip", destination, &failure), 0);
    EXPECT_EQ(failure.kind, Failure::UnsafeName);
    // The fitting entry is written before the longer one is refused.
    EXPECT_EQ(ListTree(destination), std::vector<std::string>{std::string(room, 'f')});
}

TEST(Faults, DataThatDoNotCheckOut) {
    Sandbox box;
    Entry deflated = File("bad.txt", std::string(50000, 'q') + "tail");
    deflated.external = 0;  // read-only, as archives from MS-DOS or Windows have it
    // Same name, data and attributes but stored, so every fault below is tried with both
    // compression methods.
    Entry stored = deflated;
    stored.deflate = false;
    WriteZip(box / "deflated.zip", {File("ok.txt", "ok"), deflated});
    WriteZip(box / "stored.zip", {File("ok.txt", "ok"), stored});
    const Bytes deflatedZip = ReadBytes(box / "deflated.zip"), storedZip = ReadBytes(box / "stored.zip");

    // Changes the second entry's CRC-32 or uncompressed size in both its headers.
    auto both = [](Bytes zip, std::size_t local, std::size_t central, uint32_t delta) {
        const Layout layout = ReadLayout(zip);
        // Offsets 14 and 16 are the CRC-32 fields of the local and central headers, and 22 and 24
        // are the uncompressed sizes. Adding the same delta to both keeps the headers in
        // agreement, so only the data contradict them.
        Put32(zip, layout.local[1] + local, Get32(zip, layout.local[1] + local) + delta);
        Put32(zip, layout.central[1] + central, Get32(zip, layout.central[1] + central) + delta);
        return zip;
    };
    const struct {
        const char* what;
        Bytes zip;
    } cases[] = {
        {"CRC-32 mismatch, deflated", both(deflatedZip, 14, 16, 1)},
        {"CRC-32 mismatch, stored", both(storedZip, 14, 16, 1)},
        {"declared size longer than the data, deflated", both(deflatedZip, 22, 24, 100)},
        {"declared size longer than the data, stored", both(storedZip, 22, 24, 100)},
        {"corrupt deflate stream", [&] {
             Bytes b = deflatedZip;
             // 30 is the fixed local header length and 7 the length of bad.txt, so with no extra
             // field data is the first byte of the compressed stream; its first two bytes are
             // inverted.
             const std::size_t data = ReadLayout(b).local[1] + 30 + 7;
             b[data] ^= 0xFF;
             b[data + 1] ^= 0xFF;
             return b;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(box / "bad.zip", c.zip);
        ExpectSecondEntryFails({c.what, {}, Failure::DataCorrupt}, box / "bad.zip", box);
        // The part written is removed, though the entry made it read-only.
        EXPECT_EQ(ListTree(box / "out"), std::vector<std::string>{"ok.txt"});
        // All cases share one sandbox, so the destination must go before the next run; RemoveTree
        // clears the read-only attribute before deleting.
        RemoveTree(box / "out");
    }
}

TEST(Faults, FewerReadableEntriesThanDeclared) {
    Sandbox box;
    WriteZip(box / "good.zip", {File("a.txt", "a"), File("b.txt", "b"), File("c.txt", "c")});
    const Bytes good = ReadBytes(box / "good.zip");
    const Layout layout = ReadLayout(good);
    // Each case writes 16-bit values into a copy of the three-entry archive, at offsets taken from
    // the good archive's layout.
    auto patch16 = [&](std::vector<std::pair<std::size_t, uint16_t>> writes) {
        Bytes b = good;
        for (auto [at, value] : writes) Put16(b, at, value);
        return b;
    };
    // Offsets 8 and 10 hold the method in the local and central headers, and 26 the name length in
    // the local header; 0x4B51 overwrites the first two bytes of a record's signature.
    const struct {
        const char* what;
        Bytes zip;
        std::vector<int32_t> percents;
        std::vector<std::string> files;
    } cases[] = {
        {"bad central record", patch16({{layout.central[1], 0x4B51}}), {0, 100}, {"a.txt"}},
        {"method other than stored or deflated", patch16({{layout.local[1] + 8, 12}, {layout.central[1] + 10, 12}}),
         {0, 100}, {"a.txt"}},
        {"local header disagrees", patch16({{layout.local[2] + 26, 6}}), {0, 50, 100}, {"a.txt", "b.txt"}},
        {"local header signature", patch16({{layout.local[1], 0x4B51}}), {0, 100}, {"a.txt"}},
        {"first entry unreadable", patch16({{layout.local[0] + 8, 14}, {layout.central[0] + 10, 14}}), {0}, {}},
    };
    // An unreadable entry stops the run with 0 and EntryUnreadable and keeps what was written
    // before it: a broken second entry leaves a.txt, a broken third leaves a.txt and b.txt, and a
    // broken first leaves nothing and reports only 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(box / "bad.zip", c.zip);
        Recorder recorder;
        unpack::FailureInfo failure;
        EXPECT_EQ(recorder.Run(box / "bad.zip", box / "out", &failure), 0);
        EXPECT_EQ(recorder.percents(), c.percents);
        EXPECT_EQ(failure.kind, Failure::EntryUnreadable);
        // An empty list also stands for a destination that was never made, because ListTree
        // returns nothing for a missing folder.
        EXPECT_EQ(ListTree(box / "out"), c.files);
        RemoveTree(box / "out");
    }
}

}  // namespace
