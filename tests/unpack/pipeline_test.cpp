// Runs whose entries are inflated on one thread while the run writes on
// another: a large entry streams through the bounded buffer whole; a fault in
// or after it, a stop, or an entry left as it is behave as they do entry by
// entry, and the inflating thread is gone when the run returns.
#include <gtest/gtest.h>

#include <tlhelp32.h>

#include "services/shell/handle.h"
#include "services/shell/wide.h"
#include "services/unpack/entry_info.h"
#include "services/unpack/inflate_ahead.h"
#include "tests/unpack/fixtures.h"

using namespace fixtures;
using unpack::Failure;

namespace {

// Larger than the buffer between the two threads, so it passes through it in
// many pieces; varied enough that deflate keeps about half of it.
std::string LargeData(std::size_t size, unsigned seed) {
    std::string data(size, '\0');
    uint32_t state = seed;
    for (char& c : data) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>('a' + ((state >> 16) & 15));
    }
    return data;
}

std::size_t ThreadsOfThisProcess() {
    UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    std::size_t count = 0;
    THREADENTRY32 thread{};
    thread.dwSize = sizeof(thread);
    for (BOOL more = Thread32First(snapshot.get(), &thread); more; more = Thread32Next(snapshot.get(), &thread))
        if (thread.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    return count;
}

std::string Text(const std::string& path) { return ReadText(path).value_or("<missing>"); }

const std::string kLarge = LargeData(6 << 20, 7);

// Changes the CRC-32 of entry n in both its headers.
Bytes WithWrongCrc(Bytes zip, std::size_t n) {
    const Layout layout = ReadLayout(zip);
    Put32(zip, layout.local[n] + 14, Get32(zip, layout.local[n] + 14) + 1);
    Put32(zip, layout.central[n] + 16, Get32(zip, layout.central[n] + 16) + 1);
    return zip;
}

TEST(Pipeline, FaultInOrAfterALargeEntry) {
    Sandbox box;
    std::vector<Entry> entries = {File("a.txt", "a"), File("large.bin", kLarge), File("bad.txt", "bad data"),
                                  File("after.txt", "after")};
    for (int i = 0; i < 50; ++i) entries.push_back(File(std::string("z") + std::to_string(i) + ".txt", "z"));
    WriteZip(box / "good.zip", entries);
    const Bytes good = ReadBytes(box / "good.zip");
    Bytes deepInLarge = good;
    {
        const Layout layout = ReadLayout(good);
        // Near the end of the large entry's compressed data: most of it is written before the fault shows.
        const std::size_t at = layout.local[2] - 64;
        deepInLarge[at] ^= 0xFF;
        deepInLarge[at + 1] ^= 0xFF;
    }
    const struct {
        const char* what;
        Bytes zip;
        std::string failed;
        std::vector<std::string> left;
        std::vector<int32_t> percents;
    } cases[] = {
        {"a damaged small entry after the large one", WithWrongCrc(good, 2), "bad.txt", {"a.txt", "large.bin"},
         {0, 1, 100}},
        {"the large entry's CRC-32", WithWrongCrc(good, 1), "large.bin", {"a.txt"}, {0, 100}},
        {"the large entry's deflate stream near its end", deepInLarge, "large.bin", {"a.txt"}, {0, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(box / "bad.zip", c.zip);
        const std::size_t threads = ThreadsOfThisProcess();
        Recorder recorder;
        unpack::FailureInfo failure;
        EXPECT_EQ(recorder.Run(box / "bad.zip", box / "out", &failure), 0);
        EXPECT_EQ(failure.kind, Failure::DataCorrupt);
        EXPECT_EQ(failure.path, box / "out\\" + c.failed);
        EXPECT_EQ(recorder.percents(), c.percents);
        EXPECT_EQ(ListTree(box / "out"), c.left);
        if (c.left.size() == 2) {
            EXPECT_TRUE(ReadText(box / "out\\large.bin") == kLarge);
        }
        EXPECT_EQ(ThreadsOfThisProcess(), threads);
        RemoveTree(box / "out");
    }
}

TEST(Pipeline, StopWhileTheInflaterIsAhead) {
    Sandbox box;
    std::vector<Entry> entries = {File("a.txt", "a"), File("b.txt", "b"), File("large.bin", kLarge)};
    for (int i = 0; i < 50; ++i) entries.push_back(File(std::string("z") + std::to_string(i) + ".txt", "z"));
    WriteZip(box / "a.zip", entries);
    const std::size_t threads = ThreadsOfThisProcess();
    Recorder recorder;
    recorder.answer = [](std::size_t report) -> std::optional<int32_t> {
        if (report != 1) return std::nullopt;
        // Time for the inflater to run ahead into the large entry and fill the buffer; the checks below
        // hold however far it got.
        Sleep(300);
        return 0;
    };
    EXPECT_EQ(recorder.Run(box / "a.zip", box / "out"), 1);
    EXPECT_EQ(recorder.percents(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(ListTree(box / "out"), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(ThreadsOfThisProcess(), threads);
    // The archive is closed: it can go at once.
    EXPECT_TRUE(DeleteFileW(shell::Utf16(box / "a.zip").c_str()));
}

// Entries the caller keeps are not written and their data, inflated ahead or
// not, do not shift onto the next entry: a run of kept entries, one written
// after it, a large one kept after a written one (its data already on the way)
// and a large one written after a kept one.
TEST(Pipeline, KeptEntriesAmongWrittenOnes) {
    Sandbox box;
    const std::string otherLarge = LargeData(5 << 20, 11);
    const struct {
        const char* name;
        std::string data;
        bool keep;
    } plan[] = {
        {"k1.txt", "new k1", true},          {"k2.txt", "new k2", true},
        {"w3.txt", "new w3", false},         {"klarge.bin", kLarge, true},
        {"w5.txt", "new w5", false},         {"k6.txt", "new k6", true},
        {"wlarge.bin", otherLarge, false},   {"w8.txt", "new w8", false},
    };
    std::vector<Entry> entries = {Folder("d/")};
    for (const auto& p : plan) entries.push_back(File(std::string("d/") + p.name, p.data));
    WriteZip(box / "a.zip", entries);
    ASSERT_TRUE(CreateDirectoryW(shell::Utf16(box / "out").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(shell::Utf16(box / "out\\d").c_str(), nullptr));
    for (const auto& p : plan)
        if (p.keep) WriteBytes(box / "out\\d\\" + p.name, Bytes{'o', 'l', 'd'});

    Recorder recorder;
    unpack::Unpacker unpacker = recorder.unpacker();
    std::vector<std::string> done;
    unpacker.entryDone = [&](const std::string& path) { done.push_back(path); };
    unpacker.beforeEntry = [&](uint32_t index, const unpack::EntryInfo&) {
        return unpack::EntryAnswer{Failure::None, index > 0 && plan[index - 1].keep};
    };
    unpack::FailureInfo failure;
    EXPECT_EQ(unpack::UnpackArchive(unpacker, box / "a.zip", box / "out", &failure), 1);
    EXPECT_EQ(failure.kind, Failure::None) << failure.path;
    ASSERT_EQ(done.size(), std::size(plan) + 1);
    for (std::size_t i = 0; i < std::size(plan); ++i) {
        SCOPED_TRACE(plan[i].name);
        const std::string path = box / "out\\d\\" + plan[i].name;
        EXPECT_EQ(done[i + 1], path);
        EXPECT_TRUE(Text(path) == (plan[i].keep ? std::string("old") : plan[i].data));
    }
    EXPECT_EQ(recorder.reports.size(), std::size(plan) + 2);
}

// More small entries than the buffer holds by number, with a large one among
// them: the inflater waits for room again and again, by count and by size, and
// every entry still arrives whole, in its order.
TEST(Pipeline, MoreEntriesThanTheBufferHolds) {
    Sandbox box;
    const std::size_t small = unpack::kAheadPieces + 300;  // two pieces each: an entry and its data
    std::vector<Entry> entries;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < small; ++i) {
        if (i == small / 2) {
            entries.push_back(File("large.bin", kLarge));
            names.push_back("large.bin");
        }
        names.push_back("f" + std::to_string(i) + ".txt");
        entries.push_back(File(names.back(), "data of " + names.back()));
    }
    WriteZip(box / "a.zip", entries);
    Recorder recorder;
    unpack::Unpacker unpacker = recorder.unpacker();
    std::vector<std::string> done;
    unpacker.entryDone = [&](const std::string& path) { done.push_back(path); };
    unpack::FailureInfo failure;
    EXPECT_EQ(unpack::UnpackArchive(unpacker, box / "a.zip", box / "out", &failure), 1);
    EXPECT_EQ(failure.kind, Failure::None) << failure.path;
    ASSERT_EQ(done.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(done[i], box / "out\\" + names[i]);
        const std::string expected = names[i] == "large.bin" ? kLarge : "data of " + names[i];
        ASSERT_TRUE(Text(done[i]) == expected) << names[i];
    }
}

}  // namespace
