// The install record: what the real installer writes after an install, read
// back by the reader the uninstaller uses; its round trip and the records it
// refuses to read.
#include "installer/engine/bookkeeping/record.h"
#include "installer/engine/bookkeeping/data_folder.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include "services/shell/handle.h"
#include "tests/unpack/fixtures.h"
#include "services/shell/wide.h"

using fixtures::File;
using fixtures::Sandbox;
using installer::RecordedItem;

namespace {

std::string OwnFolder() {
    char self[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    const std::string path(self, length);
    return path.substr(0, path.find_last_of('\\'));
}

// Runs a copy of the real installer, beside its payload, silently; its exit code.
DWORD InstallSilently(const Sandbox& box, const std::string& folder) {
    const std::string setup = box / "TolvaneSetup.exe";
    EXPECT_TRUE(CopyFileW(shell::Utf16((OwnFolder() + "\\TolvaneSetup.exe")).c_str(), shell::Utf16(setup).c_str(), FALSE));
    std::string command = "\"" + setup + "\" /S \"/D=" + folder + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, box.root().c_str(), &si, &pi)) {
        ADD_FAILURE() << "cannot start the installer (" << GetLastError() << ")";
        return 255;
    }
    UniqueKernelHandle process(pi.hProcess), thread(pi.hThread);
    EXPECT_EQ(WaitForSingleObject(process.get(), 60000), WAIT_OBJECT_0);
    DWORD code = 255;
    (void)GetExitCodeProcess(process.get(), &code);
    for (const int place : {CSIDL_DESKTOPDIRECTORY, CSIDL_PROGRAMS}) {
        wchar_t folder[MAX_PATH];
        if (SHGetSpecialFolderPathW(nullptr, folder, place, FALSE))
            (void)DeleteFileW((std::wstring(folder) + L"\\Tolvane.lnk").c_str());
    }
    return code;
}

void WriteRecordFile(const std::string& installFolder, const std::string& text) {
    ASSERT_TRUE(installer::MakeInstallDataFolder(installFolder));
    fixtures::WriteBytes(installer::InstallDataFolder(installFolder) + "\\record",
                         fixtures::Bytes(text.begin(), text.end()));
}

}  // namespace

TEST(InstallRecord, TheInstallerRecordsEachFolderAndFileWithItsSize) {
    Sandbox box;
    const std::string data(70000, 'x');
    // "文档" and 乗, whose second byte in code page 936 is "\" (0x81 0x5C), stored as its raw bytes.
    fixtures::WriteZip(box / "qzr.dat", {fixtures::Folder("文档/"), File("文档/说明.txt", "说明文字\r\n"), fixtures::Folder("\x81\x5C/"),
                                         File("\x81\x5C/a.bin", data), File("Tolvane.exe", "MZ"), File("empty", "")});
    const std::string folder = box / "tolv";
    ASSERT_EQ(InstallSilently(box, folder), 0u);

    const std::optional<std::vector<RecordedItem>> record = installer::ReadInstallRecord(folder);
    ASSERT_TRUE(record);
    const std::vector<RecordedItem> expected = {
        {"文档", true, 0}, {"文档\\说明.txt", false, 14}, {"乗", true, 0}, {"乗\\a.bin", false, 70000},
        {"Tolvane.exe", false, 2}, {"empty", false, 0}};
    EXPECT_EQ(*record, expected);
    EXPECT_EQ(installer::ReadRecordedShortcuts(folder), (std::vector<std::string>{"desktop", "programs"}));
    // The bookkeeping stays out of the user's sight.
    const DWORD attributes = GetFileAttributesW(shell::Utf16(installer::InstallDataFolder(folder)).c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
}

TEST(InstallRecord, RoundTripsAndReplacesTheOldRecord) {
    Sandbox box;
    const std::vector<std::vector<RecordedItem>> records = {
        {{"a", true, 0}, {"a\\b c.txt", false, 5000000000ull}, {"乗乗", false, 1}, {"설치\\😀", false, 2}},
        {},
        {{"only", false, 0}},
    };
    for (const std::vector<RecordedItem>& items : records) {
        ASSERT_TRUE(installer::WriteInstallRecord(box.root(), items));
        EXPECT_EQ(installer::ReadInstallRecord(box.root()), items);
    }
    // Nothing but the record is left in the data folder: no new file beside it.
    EXPECT_EQ(fixtures::ListTree(installer::InstallDataFolder(box.root())), std::vector<std::string>{"record"});
}

TEST(InstallRecord, WhatIsNotARecordReadsAsNone) {
    Sandbox box;
    EXPECT_FALSE(installer::ReadInstallRecord(box.root())) << "no record at all";
    const char* const damaged[] = {
        "",                                                // empty file
        "F 1 a\r\n",                                       // no header
        "Tolvane install record 4\r\nF 1 a\r\n",           // a later format
        "Tolvane install record 3\r\nF 1 \xCE\xC4\r\n",    // not UTF-8
        "Tolvane install record 1\r\nF 1 \x81\r\n",       // not code page 936
        "Tolvane install record 2\r\nF 1 \x81\r\n",       // likewise
        "Tolvane install record 1\r\nS desktop\r\n",       // a shortcut in the format before shortcuts
        "Tolvane install record 3\r\nS start\r\n",         // a place the installer does not know
        "Tolvane install record 3\r\nS ..\\..\\x\r\n",     // a path where a place belongs
        "Tolvane install record 3\r\nS desktop\r\nS desktop\r\n",  // one place twice
        "Tolvane install record 3",                        // a header cut off
        "Tolvane install record 1\r\nF 1 a\r\nF 2 b",      // the last line cut off
        "Tolvane install record 1\r\nF x a\r\n",           // a size that is no number
        "Tolvane install record 1\r\nF 1a\r\n",            // no blank after the size
        "Tolvane install record 1\r\nX a\r\n",             // an unknown kind
        "Tolvane install record 1\r\nD \\a\r\n",           // a path from the drive's root
        "Tolvane install record 1\r\nD \r\n",              // an empty path
        // Paths that the folder's rules refuse: whoever could write the folder could have written them.
        "Tolvane install record 1\r\nF 1 ../a\r\n",         // climbing out with "/"
        "Tolvane install record 1\r\nF 1 b\\..\\..\\a\r\n",  // climbing out with "\" below a folder
        "Tolvane install record 1\r\nF 1 .. .\\a\r\n",     // through a part that Windows trims to ".."
        "Tolvane install record 1\r\nF 1 c:\\a\r\n",       // a drive
        "Tolvane install record 1\r\nF 1 a:s\r\n",          // a stream
        "Tolvane install record 1\r\nF 1 b\\NUL.txt\r\n",  // a device
        "Tolvane install record 1\r\nD b\\\r\n",           // a trailing separator
    };
    for (const char* text : damaged) {
        WriteRecordFile(box.root(), text);
        EXPECT_FALSE(installer::ReadInstallRecord(box.root())) << text;
    }
    WriteRecordFile(box.root(), "Tolvane install record 1\r\nF 1 " + std::string(300, 'a') + "\r\n");
    EXPECT_FALSE(installer::ReadInstallRecord(box.root())) << "a path too long below the folder";
}

TEST(InstallRecord, ReadsSlashesAsBackslashes) {
    Sandbox box;
    WriteRecordFile(box.root(), "Tolvane install record 1\r\nD b\r\nF 1 b/a\r\n");
    const std::optional<std::vector<installer::RecordedItem>> items = installer::ReadInstallRecord(box.root());
    ASSERT_TRUE(items);
    EXPECT_EQ(*items, (std::vector<installer::RecordedItem>{{"b", true, 0}, {"b\\a", false, 1}}));
}

// The uninstaller removes the shortcuts that the record names; a record of the
// format before them stands for the desktop shortcut that its installer wrote,
// and its items read as they always did.
TEST(InstallRecord, ShortcutPlacesOfEachFormat) {
    Sandbox box;
    struct Case {
        const char* text;
        std::vector<std::string> shortcuts;
    };
    const Case cases[] = {
        {"Tolvane install record 1\r\nD a\r\nF 3 a\\b\r\n", {"desktop"}},
        {"Tolvane install record 2\r\nS programs\r\nD a\r\nF 3 a\\b\r\n", {"programs"}},
        {"Tolvane install record 2\r\nD a\r\nS desktop\r\nF 3 a\\b\r\nS programs\r\n", {"desktop", "programs"}},
        {"Tolvane install record 3\r\nS programs\r\nD a\r\nF 3 a\\b\r\n", {"programs"}},
    };
    const std::vector<RecordedItem> items = {{"a", true, 0}, {"a\\b", false, 3}};
    for (const Case& c : cases) {
        WriteRecordFile(box.root(), c.text);
        EXPECT_EQ(installer::ReadInstallRecord(box.root()), items) << c.text;
        EXPECT_EQ(installer::ReadRecordedShortcuts(box.root()), c.shortcuts) << c.text;
    }
    // What the installer writes names every place, and is read back whole.
    ASSERT_TRUE(installer::WriteInstallRecord(box.root(), items));
    EXPECT_EQ(installer::ReadInstallRecord(box.root()), items);
    EXPECT_EQ(installer::ReadRecordedShortcuts(box.root()), (std::vector<std::string>{"desktop", "programs"}));
}

// Installers before UTF-8 wrote formats 1 and 2 in code page 936: their
// installs are read with the same names, whatever the system's code page.
TEST(InstallRecord, RecordsBeforeUtf8ReadInCodePage936) {
    Sandbox box;
    const std::vector<RecordedItem> expected = {{"文档", true, 0}, {"文档\\乗.txt", false, 3}};
    for (const char* header : {"Tolvane install record 1\r\n", "Tolvane install record 2\r\nS desktop\r\n"}) {
        WriteRecordFile(box.root(), std::string(header) + "D \xCE\xC4\xB5\xB5\r\nF 3 \xCE\xC4\xB5\xB5\\\x81\x5C.txt\r\n");
        EXPECT_EQ(installer::ReadInstallRecord(box.root()), expected) << header;
        EXPECT_EQ(installer::ReadRecordedShortcuts(box.root()), std::vector<std::string>{"desktop"}) << header;
    }
}
