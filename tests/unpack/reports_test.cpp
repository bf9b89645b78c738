// The progress reports of whole runs: their percents, the current entry, the
// window that must live for events, and a handler's stop request.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "services/unpack/current_entry.h"
#include "tests/unpack/fixtures.h"

using namespace fixtures;

namespace {

// Each entry fN.txt holds "data N", so the sizes run 6 bytes for N below 10 and 7 bytes above.
std::vector<Entry> Files(int count) {
    std::vector<Entry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back(File(std::string("f") + std::to_string(i) + ".txt", std::string("data ") + std::to_string(i)));
    return entries;
}

TEST(Reports, PercentsAfterEachEntryThenHundredOnce) {
    struct Case {
        int entries;
        std::vector<std::pair<std::size_t, int32_t>> expected;  // report number, percent
    };
    // Report 0 comes after the first entry at 0 percent, and one final report at 100 follows the
    // last entry. The 100-entry values are fixed as observed; 29 maps to 28, so they are not
    // report*100/entries.
    const Case cases[] = {
        {3, {{0, 0}, {1, 33}, {2, 66}, {3, 100}}},
        {1, {{0, 0}, {1, 100}}},
        {100, {{29, 28}, {57, 56}, {58, 57}, {99, 99}, {100, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        Sandbox box;
        WriteZip(box / "a.zip", Files(c.entries));
        Recorder recorder;
        ASSERT_EQ(recorder.Run(box / "a.zip", box / "out"), 1);
        ASSERT_EQ(recorder.reports.size(), static_cast<std::size_t>(c.entries) + 1);
        for (auto [number, percent] : c.expected) EXPECT_EQ(recorder.reports[number].percent, percent) << number;
        // Every report before the last stays below 100, so 100 is reported exactly once.
        for (std::size_t i = 0; i + 1 < recorder.reports.size(); ++i) EXPECT_LT(recorder.reports[i].percent, 100);
        // box / "out\\f" binds before the + calls. With 3 entries this gives box's out\f2.txt,
        // which the final report and CurrentEntry must both still name after the run.
        const std::string last = box / std::string("out\\f") + std::to_string(c.entries - 1) + ".txt";
        EXPECT_EQ(recorder.reports.back().entry, last);
        EXPECT_EQ(unpack::CurrentEntry(), last);
        EXPECT_EQ(ListTree(box / "out").size(), static_cast<std::size_t>(c.entries));
    }
}

TEST(Reports, EachReportNamesTheEntryJustUnpacked) {
    Sandbox box;
    WriteZip(box / "a.zip", {Folder("data/"), File("data/a.txt", "alpha")});
    Recorder recorder;
    ASSERT_EQ(recorder.Run(box / "a.zip", box / "out"), 1);
    ASSERT_EQ(recorder.reports.size(), 3u);
    EXPECT_EQ(recorder.reports[0].entry, box / "out\\data\\");
    EXPECT_EQ(recorder.reports[1].entry, box / "out\\data\\a.txt");
    EXPECT_EQ(ReadText(box / "out\\data\\a.txt"), "alpha");
}

TEST(Reports, TrailingBackslashOnTheDestinationIsNotDoubled) {
    Sandbox box;
    WriteZip(box / "a.zip", {File("a.txt", "x")});
    Recorder recorder;
    ASSERT_EQ(recorder.Run(box / "a.zip", box / "out\\"), 1);
    EXPECT_EQ(recorder.reports[0].entry, box / "out\\a.txt");
}

TEST(Reports, EmptyCentralDirectoryGivesOneReportAtZero) {
    Sandbox box;
    // A local header that passes the quick test, then an end record that lists nothing.
    WriteZip(box / "one.zip", {File("a.txt", "x")});
    Bytes zip = ReadBytes(box / "one.zip");
    const Layout layout = ReadLayout(zip);
    // The end record is copied before the resize drops everything from the central directory on.
    Bytes end(zip.begin() + static_cast<std::ptrdiff_t>(layout.end), zip.end());
    zip.resize(layout.central[0]);
    // These are the end record's entry counts at offsets 8 and 10 and the central directory's size
    // at 12. Offset 16 is the directory's start, which now equals the truncated length where the
    // end record begins.
    Put16(end, 8, 0);
    Put16(end, 10, 0);
    Put32(end, 12, 0);
    Put32(end, 16, static_cast<uint32_t>(zip.size()));
    zip.insert(zip.end(), end.begin(), end.end());
    WriteBytes(box / "empty.zip", zip);

    Recorder recorder;
    EXPECT_EQ(recorder.Run(box / "empty.zip", box / "out"), 1);
    EXPECT_EQ(recorder.percents(), std::vector<int32_t>{0});
    EXPECT_EQ(recorder.reports[0].entry, "");
    EXPECT_TRUE(ListTree(box / "out").empty());
}

TEST(Reports, WindowDestroyedMidRunStopsEventsNotTheRun) {
    Sandbox box;
    WriteZip(box / "a.zip", Files(4));
    Recorder recorder;
    // Only report 1 gets an answer: the window is destroyed first, then 0 is returned as a stop
    // request.
    recorder.answer = [&](std::size_t report) -> std::optional<int32_t> {
        if (report != 1) return std::nullopt;
        (void)DestroyWindow(recorder.window());
        return 0;  // a stop request, but the window is gone by now
    };
    EXPECT_EQ(recorder.Run(box / "a.zip", box / "out"), 1);
    // No event follows the destroyed window, and the stop request is not acted on. All four files
    // are still unpacked and CurrentEntry ends at f3.
    EXPECT_EQ(recorder.percents(), (std::vector<int32_t>{0, 25}));
    EXPECT_EQ(ListTree(box / "out").size(), 4u);
    EXPECT_EQ(unpack::CurrentEntry(), box / "out\\f3.txt");
}

TEST(Reports, HandlerAnswers) {
    struct Case {
        const char* what;
        std::optional<int32_t> answer;
        std::vector<int32_t> percents;
        std::size_t files;
    };
    // Answering 0 at report 1 stops after the second file, so 2 files exist. No answer, or any
    // other value such as -1, runs all four files to 100.
    const Case cases[] = {
        {"false stops after the entry", 0, {0, 25}, 2},
        {"no value goes on", std::nullopt, {0, 25, 50, 75, 100}, 4},
        {"any other value goes on", -1, {0, 25, 50, 75, 100}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox box;
        WriteZip(box / "a.zip", Files(4));
        Recorder recorder;
        recorder.answer = [&](std::size_t report) { return report == 1 ? c.answer : std::nullopt; };
        EXPECT_EQ(recorder.Run(box / "a.zip", box / "out"), 1);
        EXPECT_EQ(recorder.percents(), c.percents);
        EXPECT_EQ(ListTree(box / "out").size(), c.files);
    }
}

TEST(Reports, NoWindowNoEventsButEverythingUnpacked) {
    Sandbox box;
    WriteZip(box / "a.zip", Files(2));
    int events = 0;
    unpack::Unpacker unpacker;
    // The comma expression counts the call, then answers 0, a stop request. The run must neither
    // call it nor stop without a window.
    unpacker.raiseProgress = [&](int32_t) -> std::optional<int32_t> { return ++events, 0; };
    EXPECT_EQ(unpack::UnpackArchive(unpacker, box / "a.zip", box / "out"), 1);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(unpack::CurrentEntry(), box / "out\\f1.txt");
}

// The entries heard are those unpacked, window or not, up to a failing one.
TEST(Reports, EntryDoneHearsEachEntryUnpacked) {
    Sandbox box;
    WriteZip(box / "a.zip", {Folder("data/"), File("data/a.txt", "alpha"), File("b.txt", "beta")});
    WriteZip(box / "bad.zip", {File("a.txt", "alpha"), File("lost/b.txt", "beta"), File("c.txt", "gamma")});
    std::vector<std::string> heard;
    unpack::Unpacker unpacker;
    unpacker.entryDone = [&](const std::string& path) { heard.push_back(path); };
    EXPECT_EQ(unpack::UnpackArchive(unpacker, box / "a.zip", box / "out"), 1);
    EXPECT_EQ(heard, (std::vector<std::string>{box / "out\\data\\", box / "out\\data\\a.txt", box / "out\\b.txt"}));
    heard.clear();
    // The run returns 0, and only a.txt, unpacked before the failing entry, is heard.
    EXPECT_EQ(unpack::UnpackArchive(unpacker, box / "bad.zip", box / "bad"), 0);
    EXPECT_EQ(heard, std::vector<std::string>{box / "bad\\a.txt"});
}

TEST(Reports, TwoRunsAtOnceSeeWholeCurrentEntries) {
    Sandbox box;
    std::vector<Entry> entries;
    // Each name is 60 copies of one letter plus its index, giving long paths whose torn mixes
    // would not match any member of valid.
    for (int i = 0; i < 150; ++i) entries.push_back(File(std::string(60, 'a' + i % 26) + std::to_string(i), "x"));
    WriteZip(box / "a.zip", entries);
    std::set<std::string> valid;
    // valid holds the paths of both destinations, so the check proves each reported entry is
    // whole, not that it belongs to its own run.
    for (const char* out : {"one", "two"})
        for (const Entry& e : entries) valid.insert(box / out + "\\" + e.name);
    Recorder one, two;
    std::thread first([&] { EXPECT_EQ(one.Run(box / "a.zip", box / "one"), 1); });
    std::thread second([&] { EXPECT_EQ(two.Run(box / "a.zip", box / "two"), 1); });
    first.join();
    second.join();
    for (const Recorder* recorder : {&one, &two}) {
        ASSERT_EQ(recorder->reports.size(), entries.size() + 1);
        for (const Report& r : recorder->reports) EXPECT_EQ(valid.count(r.entry), 1u) << r.entry;
    }
}

}  // namespace
