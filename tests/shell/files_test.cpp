/*
 * Tests the installer's file helpers against a real scratch folder. Each test builds its files
 * with the Win32 API, calls one shell helper, and then checks both its result and what is left on
 * disk.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "services/shell/shell.h"
#include "tests/shell/scratch.h"
#include "tests/shell/startup.h"
#include "services/shell/wide.h"

namespace {

class Files : public testing::Test {
protected:
    // Runs once for the whole suite, before its first test, while each test gets its own
    // ScratchFolder.
    static void SetUpTestSuite() { StartLikeTheInstaller(); }
    ScratchFolder scratch;
};

TEST_F(Files, PathExistsFollowsTheSearchOfTheGivenPath) {
    ASSERT_TRUE(CreateDirectoryW(shell::Utf16((scratch / "tolv")).c_str(), nullptr));
    WriteFileBytes(scratch / "tolv\\file.txt", "x");
    WriteFileBytes(scratch / "plain", "a file where a folder is wanted");

    const struct {
        std::string path;
        bool exists;
    } cases[] = {
        {scratch / "tolv", true},
        {scratch / "tolv\\file.txt", true},
        {scratch / "plain", true},  // a file counts as well
        {scratch / "tolv\\", false},  // a trailing backslash finds nothing
        {scratch / "tolv\\*.txt", true},
        {scratch / "tolv\\fil?.txt", true},
        {scratch / "tolv\\*.none", false},
        {scratch / "missing", false},
        {scratch / "missing\\tolv", false},
        {"C:\\", false},  // a drive's root is not found
        {"", false},
    };
    // The failing path is streamed into the message, so a broken case names itself.
    for (const auto& c : cases) EXPECT_EQ(shell::PathExists(c.path), c.exists) << c.path;
}

TEST_F(Files, CreateFolderMakesTheLastLevelOnly) {
    EXPECT_TRUE(shell::CreateFolder(scratch / "tolv"));
    EXPECT_EQ(GetFileAttributesW(shell::Utf16((scratch / "tolv")).c_str()), DWORD{FILE_ATTRIBUTE_DIRECTORY});

    // The parent "a" does not exist, so the call fails; the listing then shows that no "a" was
    // left behind either.
    EXPECT_FALSE(shell::CreateFolder(scratch / "a\\b"));
    EXPECT_EQ(ListFolder(scratch.path()), "tolv");
}

TEST_F(Files, CreateFolderOverAnExistingNameFailsAndChangesNothing) {
    ASSERT_TRUE(CreateDirectoryW(shell::Utf16((scratch / "tolv")).c_str(), nullptr));
    WriteFileBytes(scratch / "tolv\\Tolvane.exe", "program");
    WriteFileBytes(scratch / "plain", "file");

    EXPECT_FALSE(shell::CreateFolder(scratch / "tolv"));
    EXPECT_FALSE(shell::CreateFolder(scratch / "plain"));

    // The listing is expected as names separated by spaces: the existing folder and file are both
    // still there.
    EXPECT_EQ(ListFolder(scratch.path()), "plain tolv");
    EXPECT_EQ(ListFolder(scratch / "tolv"), "Tolvane.exe");
    // Neither the contents of the folder nor the file's bytes are touched by the failed calls.
    EXPECT_EQ(ReadFileBytes(scratch / "tolv\\Tolvane.exe"), "program");
    EXPECT_EQ(ReadFileBytes(scratch / "plain"), "file");
}

}  // namespace

namespace {

// The one delete the installer and the uninstaller use: a read-only file goes as well; a file already gone
// counts as deleted; a file open without delete sharing stays and is reported.
TEST_F(Files, DeleteFileClearingReadOnly) {
    ASSERT_TRUE(CreateDirectoryA((scratch / "tolv").c_str(), nullptr));
    const struct {
        const char* name;
        // attributes also tells whether the file exists; for the two missing cases, nothing is
        // written before the delete.
        DWORD attributes;  // 0: no file is made
        bool holdOpen;
        bool deleted;
    } cases[] = {
        {"plain.txt", FILE_ATTRIBUTE_NORMAL, false, true},
        {"readonly.txt", FILE_ATTRIBUTE_READONLY, false, true},
        {"readonly-hidden.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, false, true},
        {"missing.txt", 0, false, true},
        {"missing-folder\\file.txt", 0, false, true},
        {"open.txt", FILE_ATTRIBUTE_NORMAL, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch / ("tolv\\" + std::string(c.name));
        if (c.attributes) {
            WriteFileBytes(path, "data");
            ASSERT_TRUE(SetFileAttributesA(path.c_str(), c.attributes));
        }
        // FILE_SHARE_READ alone, without FILE_SHARE_DELETE, keeps the delete from going through
        // while this handle stays open.
        HANDLE open = c.holdOpen ? CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                               FILE_ATTRIBUTE_NORMAL, nullptr)
                                 : INVALID_HANDLE_VALUE;
        EXPECT_EQ(shell::DeleteFileClearingReadOnly(path), c.deleted);
        // The handle is closed only after the delete has been tried, so the open.txt case is
        // checked while it is held.
        if (open != INVALID_HANDLE_VALUE) (void)CloseHandle(open);
        // The path is expected to be gone when it was deleted or was never made; open.txt, with
        // deleted false and a file made, must still be there.
        EXPECT_EQ(GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES, c.deleted || !c.attributes);
    }
}

}  // namespace
