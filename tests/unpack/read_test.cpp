// The archive's reading on Linux, where the payload reader is fuzzed: the
// file and in-memory sources read alike, valid and damaged archives alike,
// and MS-DOS times convert as Windows converts them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <random>

#include <minizip/unzip.h>

#include "services/unpack/archive.h"
#include "services/unpack/code_page.h"
#include "services/unpack/entry_walk.h"
#include "tests/unpack/damage.h"

using namespace fixtures;

namespace {

// A fresh folder under /tmp, removed with what it holds.
class TempFolder {
public:
    // mkdtemp swaps the six trailing X characters for a unique suffix in place and creates the
    // folder. A failure throws, so no test runs against a folder that does not exist.
    TempFolder() {
        char path[] = "/tmp/unpack-read-XXXXXX";
        if (!mkdtemp(path)) throw std::runtime_error("mkdtemp");
        path_ = path;
    }
    // The shell's exit status is thrown away, so destruction never throws even when the removal
    // fails.
    ~TempFolder() { (void)std::system(("rm -rf '" + path_ + "'").c_str()); }
    // Copying is deleted so that two objects never remove the same folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // An empty name gives the folder's own path with a trailing "/". The last check of
    // FileAndMemorySourcesReadAlike uses this to open a folder as an archive.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened leaves the stream failed, and the result is empty Bytes.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The entry's data as read, and what the CRC-32 check said: "bytes/close result".
std::string ReadData(unzFile archive) {
    if (unzOpenCurrentFile(archive) != UNZ_OK) return "unopened";
    std::vector<char> buffer(70000);  // larger than a read window: these reads bypass the windows
    uint64_t length = 0;
    // The loop ends on 0 at the end of the data or on a negative error code. The last value of
    // read is what the middle field of the result shows.
    int read;
    while ((read = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) length += static_cast<uint64_t>(read);
    // Closing after a full read is where minizip compares the CRC-32. For example, "700/0/0" means
    // 700 bytes read, a clean end and a matching CRC.
    const int closed = unzCloseCurrentFile(archive);
    return std::to_string(length) + "/" + std::to_string(read) + "/" + std::to_string(closed);
}

// What a walk read, one line an entry (its data included), then how it ended.
std::vector<std::string> Walk(unpack::Archive archive) {
    // An archive that failed to open tests false and yields a single line, so a missing file and a
    // folder compare equal here.
    if (!archive) return {"not an archive"};
    std::vector<std::string> lines;
    const unpack::WalkEnd end = unpack::WalkEntries(
        archive.get(), "payload", "C:\\tolv",
        [&](const unpack::EntryStep& step, bool&) {
            const unpack::EntryInfo& e = step.entry;
            lines.push_back(std::to_string(step.index) + "/" + std::to_string(step.total) + " " + step.path + " " +
                            std::to_string(e.attributes) + " " + std::to_string(e.times.creation) + " " +
                            std::to_string(e.times.lastAccess) + " " + std::to_string(e.times.lastWrite) + " " +
                            std::to_string(e.uncompressedSize) + " " + ReadData(archive.get()));
            return unpack::Failure::None;
        });
    // A clean walk of n entries ends "end n 0 " with a trailing space for the empty failure path,
    // as checked below.
    lines.push_back("end " + std::to_string(end.total) + " " + std::to_string(static_cast<int>(end.failure.kind)) +
                    " " + end.failure.path + (end.stopped ? " stopped" : ""));
    return lines;
}

// The FILETIME epoch (1601) precedes the Unix epoch by this many seconds. kTicksPerSecond counts
// FILETIME's 100 ns ticks.
constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
constexpr int64_t kTicksPerSecond = 10000000LL;

TEST(Read, FileAndMemorySourcesReadAlike) {
    TempFolder temp;
    std::vector<Bytes> bases;
    for (const auto& entries : BaseArchives()) {
        WriteZip(temp / "base.zip", entries);
        bases.push_back(ReadFile(temp / "base.zip"));
        const std::vector<std::string> lines = Walk(unpack::OpenArchive(temp / "base.zip"));
        ASSERT_EQ(lines.size(), entries.size() + 1);
        EXPECT_EQ(lines.back(), "end " + std::to_string(entries.size()) + " 0 ");
    }
    // The first valid archive in full: a folder, names in UTF-8 (the flagged one as stored), extended times.
    WriteZip(temp / "first.zip", BaseArchives()[0]);
    // Entries without extended times carry their MS-DOS time, converted here to FILETIME ticks for
    // all three of creation, access and write.
    const std::string dos = std::to_string((1623752430 + kSecondsFrom1601To1970) * kTicksPerSecond);
    // Extended times are Unix seconds. unix(1) gives (1 + 11644473600) * 10000000 =
    // 116444736010000000.
    auto unix = [](int64_t s) { return std::to_string((s + kSecondsFrom1601To1970) * kTicksPerSecond); };
    const std::vector<std::string> lines = Walk(unpack::OpenArchive(temp / "first.zip"));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "0/5 C:\\tolv\\d\\ 145 " + dos + " " + dos + " " + dos + " 0 0/0/0");
    EXPECT_EQ(lines[2], "2/5 C:\\tolv\\s.bin 128 " + dos + " " + dos + " " + dos + " 700 700/0/0");
    EXPECT_EQ(lines[3], "3/5 C:\\tolv\\d\\t.txt 128 " + unix(3) + " " + unix(2) + " " + unix(1) + " 4 4/0/0");
    // The name's bytes come through unchanged as UTF-8 after the destination prefix.
    EXPECT_EQ(lines[4], "4/5 C:\\tolv\\d\\\xE6\x95\xB0.txt 128 " + dos + " " + dos + " " + dos + " 1 1/0/0");

    // Each seed picks a base round robin, by seed % bases.size(). The fixed mt19937 seed makes
    // every damaged archive repeat from run to run.
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const Bytes damaged = Mutate(bases[seed % bases.size()], random);
        WriteFile(temp / "damaged.zip", damaged);
        // Both sources must give identical lines, failure kind and path included. So file and
        // memory reading must fail at the same entry in the same way.
        EXPECT_EQ(Walk(unpack::OpenArchive(temp / "damaged.zip")),
                  Walk(unpack::OpenArchive(unpack::MemorySource(damaged.data(), damaged.size()))));
    }
    EXPECT_EQ(Walk(unpack::OpenArchive(temp / "missing.zip")), std::vector<std::string>{"not an archive"});
    EXPECT_EQ(Walk(unpack::OpenArchive(temp / "")), std::vector<std::string>{"not an archive"}) << "a folder";
}

// Fields go year-1980 to bits 25-31, month to 21-24, day to 16-20, hour to 11-15, minute to 5-10
// and seconds/2 to 0-4. Out-of-range test values (month 13, hour 24, minute 60, second 60) still
// fit their bit widths, so no field spills into its neighbour. For example, 1980-01-01 00:00:00
// gives 1<<21 | 1<<16 = 0x00210000.
uint32_t DosTime(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second) {
    return (year - 1980) << 25 | month << 21 | day << 16 | hour << 11 | minute << 5 | second / 2;
}

TEST(Read, DosTimes) {
    const struct {
        unsigned year, month, day, hour, minute, second;
        bool valid;
    } cases[] = {
        {1980, 1, 1, 0, 0, 0, true},      {2021, 6, 15, 10, 20, 30, true},  {2024, 2, 29, 23, 59, 58, true},
        {2000, 2, 29, 12, 0, 0, true},    {2107, 12, 31, 23, 59, 58, true}, {2023, 2, 29, 0, 0, 0, false},
        {2100, 2, 29, 0, 0, 0, false},    {2021, 4, 31, 0, 0, 0, false},    {2021, 0, 1, 0, 0, 0, false},
        {2021, 13, 1, 0, 0, 0, false},    {2021, 1, 0, 0, 0, 0, false},     {2021, 1, 1, 24, 0, 0, false},
        {2021, 1, 1, 0, 60, 0, false},    {2021, 1, 1, 0, 0, 60, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day) + " " +
                     std::to_string(c.hour) + ":" + std::to_string(c.minute) + ":" + std::to_string(c.second));
        std::tm fields{};
        fields.tm_year = static_cast<int>(c.year) - 1900;
        fields.tm_mon = static_cast<int>(c.month) - 1;
        fields.tm_mday = static_cast<int>(c.day);
        fields.tm_hour = static_cast<int>(c.hour);
        fields.tm_min = static_cast<int>(c.minute);
        fields.tm_sec = static_cast<int>(c.second);
        // timegm reads the fields as UTC, so the conversion must apply no local time zone. An
        // invalid date must convert to 0.
        const int64_t expected = c.valid ? (static_cast<int64_t>(timegm(&fields)) + kSecondsFrom1601To1970) * kTicksPerSecond : 0;
        EXPECT_EQ(unpack::DosTimeToFileTime(DosTime(c.year, c.month, c.day, c.hour, c.minute, c.second)),
                  static_cast<unpack::FileTime>(expected));
    }
}

}  // namespace
