// Damaged archives: small valid archives with seeded damage to headers, data,
// sizes, name lengths and offsets. Every run must end, in time, with a result
// of 1, 0 or -1, and write nothing outside its destination folder.
// TOLVANE_MUTATIONS sets the number of runs (default 400), TOLVANE_MUTATION_SEED the first seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "tests/unpack/damage.h"
#include "tests/unpack/fixtures.h"
#include "services/shell/wide.h"

using namespace fixtures;

namespace {

// Upper bound for one run in milliseconds, measured with GetTickCount64 around Run.
constexpr ULONGLONG kRunBoundMs = 5000;

unsigned EnvNumber(const char* name, unsigned fallback) {
    const char* value = std::getenv(name);
    // An unset or empty variable gives the fallback; text that strtoul cannot read gives 0, so
    // TOLVANE_MUTATIONS=x runs nothing.
    return value && *value ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : fallback;
}

// The names directly in folder, but the sandboxes of tests that run alongside.
std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> top;
    // Keeps names with no backslash (files) or only a trailing one (top-level folders), and drops
    // the unpack- sandboxes, whose contents change while other tests run.
    for (const std::string& name : ListTree(folder))
        if ((name.find('\\') == std::string::npos || name.find('\\') + 1 == name.size()) && name.rfind("unpack-", 0) != 0)
            top.push_back(name);
    return top;
}

TEST(Mutations, DamagedArchivesEndInTimeAndStayInside) {
    const unsigned runs = EnvNumber("TOLVANE_MUTATIONS", 400);
    const unsigned firstSeed = EnvNumber("TOLVANE_MUTATION_SEED", 1);
    Sandbox box;
    std::vector<Bytes> bases;
    for (const auto& entries : BaseArchives()) {
        WriteZip(box / "base.zip", entries);
        bases.push_back(ReadBytes(box / "base.zip"));
    }
    RemoveTree(box / "base.zip");
    char temp[MAX_PATH];
    (void)GetTempPathA(sizeof temp, temp);
    // GetTempPathA ends in a backslash, so the added dot lets ListTree append its own backslash
    // and still name the temporary folder; both listings are taken before any run and compared
    // after the loop.
    const std::vector<std::string> driveBefore = ListFolder("C:"), tempBefore = ListFolder(std::string(temp) + ".");
    const std::string work = box / "run";
    // results is indexed by result + 1, so -1, 0 and 1 land in slots 0, 1 and 2; kinds has one
    // slot per failure kind, in the order printed at the end.
    int results[3] = {};
    int kinds[9] = {};
    Recorder recorder;

    for (unsigned seed = firstSeed; seed < firstSeed + runs; ++seed) {
        SCOPED_TRACE(std::string("seed ") + std::to_string(seed));
        std::mt19937 random(seed);
        ASSERT_TRUE(CreateDirectoryW(shell::Utf16(work).c_str(), nullptr));
        // The seed alone chooses the base and seeds the damage, so a failing seed can be rerun
        // alone by setting TOLVANE_MUTATION_SEED to it and TOLVANE_MUTATIONS to 1.
        WriteBytes(work + "\\a.zip", Mutate(bases[seed % bases.size()], random));
        const ULONGLONG start = GetTickCount64();
        unpack::FailureInfo failure;
        const int result = recorder.Run(work + "\\a.zip", work + "\\out", &failure);
        EXPECT_LT(GetTickCount64() - start, kRunBoundMs);
        ASSERT_TRUE(result == 1 || result == 0 || result == -1) << result;
        ++results[result + 1];
        ++kinds[static_cast<int>(failure.kind)];
        ASSERT_FALSE(recorder.reports.empty());
        for (const Report& r : recorder.reports) EXPECT_TRUE(r.percent >= 0 && r.percent <= 100) << r.percent;
        // Whatever the result, the work folder must hold the archive and the destination folder
        // and nothing else.
        EXPECT_EQ(ListFolder(work), (std::vector<std::string>{"a.zip", "out\\"}));
        ASSERT_EQ(ListFolder(box.root()), std::vector<std::string>{"run\\"});
        // Removed before the next seed, whose CreateDirectoryW asserts that the folder is gone.
        RemoveTree(work);
    }
    EXPECT_EQ(ListFolder("C:"), driveBefore);
    EXPECT_EQ(ListFolder(std::string(temp) + "."), tempBefore);
    std::printf("%u runs: result 1: %d, 0: %d, -1: %d\nfailure kinds (None, ArchiveMissing, FolderNotMade, "
                "NotAnArchive, EntryUnreadable, UnsafeName, FileNotWritten, FileInUse, DataCorrupt):",
                runs, results[2], results[1], results[0]);
    for (int count : kinds) std::printf(" %d", count);
    std::printf("\n");
}

}  // namespace
