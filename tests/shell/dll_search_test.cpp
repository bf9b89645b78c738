// Where DLLs loaded by name come from when the program's folder holds planted
// ones: copies of a marker DLL named like the system DLLs, which Wine is told
// to prefer (n,b, set for this test by ctest), as Windows prefers a DLL in the
// program's own folder. A copy of this program runs from that folder and
// loads every name.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <map>
#include <sstream>

#include "services/shell/dll_search.h"
#include "services/shell/handle.h"
#include "services/shell/shell.h"
#include "tests/shell/scratch.h"
#include "services/shell/wide.h"

namespace {

// The child, in one of three modes: "harden", "plain" (as if the program
// did nothing), or "windows7" (as on a Windows 7 without
// SetDefaultDllDirectories, where the own folder stays first). Then it loads
// each name and writes "name<TAB>module path" lines ("-" for a name that did
// not load).
int LoadEach(const std::string& mode, const std::string& report) {
    if (mode == "harden") shell::HardenDllSearch();
    if (mode == "windows7") {
        (void)SetDllDirectoryA("");
        shell::LoadSystemDlls();
    }
    std::ofstream out(report, std::ios::binary);
    for (const char* name : shell::kSystemDllsLoadedByName) {
        char path[MAX_PATH] = "-";
        if (HMODULE module = LoadLibraryA((std::string(name) + ".dll").c_str()))
            (void)GetModuleFileNameA(module, path, sizeof path);
        out << name << '\t' << path << '\n';
    }
    return out ? 0 : 1;
}

std::string SystemFolder() {
    char system[MAX_PATH];
    const UINT length = GetSystemDirectoryA(system, sizeof system);
    return std::string(system, length);
}

bool IsIn(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() + 1 && path[folder.size()] == '\\' &&
           CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path.c_str(), static_cast<int>(folder.size()),
                          folder.c_str(), static_cast<int>(folder.size())) == CSTR_EQUAL;
}

class PlantedFolder : public testing::Test {
protected:
    void SetUp() override {
        char self[MAX_PATH];
        const DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
        const std::string own(self, length);
        const std::string marker = own.substr(0, own.rfind('\\')) + "\\tolvane-marker.dll";
        ASSERT_TRUE(CopyFileW(shell::Utf16(own).c_str(), shell::Utf16(folder / "program.exe").c_str(), FALSE));
        for (const char* name : shell::kSystemDllsLoadedByName)
            ASSERT_TRUE(CopyFileW(shell::Utf16(marker).c_str(), shell::Utf16(folder / name + ".dll").c_str(), FALSE)) << name;
    }

    // Runs the copy from its folder, as the installer runs; name -> module path.
    std::map<std::string, std::string> Run(const char* mode) {
        const std::string report = folder / "report.txt";
        const std::string program = folder / "program.exe";
        std::string command = "\"" + program + "\" --load " + mode + " \"" + report + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.path().c_str(),
                            &startup, &started)) {
            ADD_FAILURE() << "the copy did not start";
            return {};
        }
        const UniqueKernelHandle process(started.hProcess), thread(started.hThread);
        EXPECT_EQ(WaitForSingleObject(process.get(), INFINITE), WAIT_OBJECT_0);
        DWORD exitCode = 1;
        (void)GetExitCodeProcess(process.get(), &exitCode);
        EXPECT_EQ(exitCode, 0u);
        std::map<std::string, std::string> loaded;
        std::istringstream lines(ReadFileBytes(report));
        for (std::string name, path; std::getline(lines, name, '\t') && std::getline(lines, path);) loaded[name] = path;
        EXPECT_EQ(loaded.size(), shell::kSystemDllsLoadedByName.size());
        return loaded;
    }

    // The names of the list, space-separated; with loadedOnly, those whose
    // planted copy some program loaded.
    std::string Names(bool loadedOnly) const {
        std::string names;
        for (const char* name : shell::kSystemDllsLoadedByName)
            if (!loadedOnly || GetFileAttributesW(shell::Utf16((folder / name + ".dll.loaded")).c_str()) != INVALID_FILE_ATTRIBUTES)
                names += names.empty() ? name : std::string(" ") + name;
        return names;
    }

    ScratchFolder folder;
};

TEST_F(PlantedFolder, HardenedEveryNameComesFromTheSystemFolderOrNowhere) {
    const std::string system = SystemFolder();
    const auto loaded = Run("harden");
    for (const auto& [name, path] : loaded) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(path == "-" || IsIn(path, system)) << path;
    }
    // Those that this Wine has are found there, not merely refused.
    for (const char* name : {"uxtheme", "msimg32", "dwmapi", "version", "oleacc", "setupapi"})
        EXPECT_TRUE(IsIn(loaded.count(name) ? loaded.at(name) : "", system)) << name;
    EXPECT_EQ(Names(true), "");
}

// Where the own folder is still searched first, every name that the system
// folder has is taken from there all the same: loaded from there at start.
TEST_F(PlantedFolder, OnWindows7WithoutTheUpdateTheSystemFolderHasTheNamesItHas) {
    const std::string system = SystemFolder();
    const auto loaded = Run("windows7");
    for (const auto& [name, path] : loaded) {
        SCOPED_TRACE(name);
        if (GetFileAttributesW(shell::Utf16((system + "\\" + name + ".dll")).c_str()) != INVALID_FILE_ATTRIBUTES) {
            EXPECT_TRUE(IsIn(path, system)) << path;
        }
    }
    EXPECT_TRUE(IsIn(loaded.count("uxtheme") ? loaded.at("uxtheme") : "", system));
}

// Without the hardening the same folder gets its planted copies loaded, so
// the tests above show the hardening at work, not a fixture that plants nothing.
TEST_F(PlantedFolder, WithoutHardeningThePlantedCopiesLoad) {
    const auto loaded = Run("plain");
    for (const char* name : shell::kSystemDllsLoadedByName) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(loaded.count(name) && IsIn(loaded.at(name), folder.path()));
    }
    EXPECT_EQ(Names(true), Names(false));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--load") return LoadEach(argv[2], argv[3]);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
