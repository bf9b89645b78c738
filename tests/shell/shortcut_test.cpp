/*
 * Checks shell::CreateShortcut by writing links into a fresh scratch folder and reading each back
 * with ReadShortcut, which loads it through the shell's link object and takes the show command
 * from the raw file bytes. Each fixture writes a small target program under tolv and an empty
 * links folder, so listing links shows exactly what was written. The suite setup runs
 * StartLikeTheInstaller, whose OleInitialize must come before ReadShortcut's CoCreateInstance.
 */
#include <gtest/gtest.h>
#include <objidl.h>
#include <shlobj.h>
#include <windows.h>

#include <cstring>

#include "services/shell/com_ptr.h"
#include "services/shell/shell.h"
#include "tests/shell/scratch.h"
#include "tests/shell/startup.h"
#include "services/shell/wide.h"

namespace {

// Fields stay empty, and showCommand stays -1, whenever ReadShortcut cannot load the file, so a
// failed read never passes for an empty link with SW_SHOW.
struct Shortcut {
    std::string path;
    std::string description;
    std::string arguments;
    std::string workingFolder;
    INT32 showCommand = -1;
};

// Reads a shortcut back through the shell's own link object. The show command
// comes from the file (offset 0x3C): this Wine's GetShowCmd always answers 1.
Shortcut ReadShortcut(const std::string& file) {
    Shortcut shortcut;
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.Out())))
        return shortcut;
    ComPtr<IPersistFile> persist;
    if (FAILED(link->QueryInterface(IID_IPersistFile, persist.Out())) ||
        FAILED(persist->Load(shell::Utf16(file).c_str(), STGM_READ)))
        return shortcut;

    // One buffer serves all four getters, and it is cleared before each one, so a getter that
    // succeeds without writing cannot hand on the previous field's text.
    wchar_t text[1024] = L"";
    // SLGP_RAWPATH asks for the path as stored, without expanding environment strings, so it
    // compares directly with target().
    if (SUCCEEDED(link->GetPath(text, 1024, nullptr, SLGP_RAWPATH))) shortcut.path = shell::Utf8(text);
    text[0] = L'\0';
    if (SUCCEEDED(link->GetDescription(text, 1024))) shortcut.description = shell::Utf8(text);
    text[0] = L'\0';
    if (SUCCEEDED(link->GetArguments(text, 1024))) shortcut.arguments = shell::Utf8(text);
    text[0] = L'\0';
    if (SUCCEEDED(link->GetWorkingDirectory(text, 1024))) shortcut.workingFolder = shell::Utf8(text);

    const std::string bytes = ReadFileBytes(file);
    // Four bytes at 0x3C need a file of at least 0x40 bytes; they are read in the machine's
    // little-endian order.
    if (bytes.size() >= 0x40) std::memcpy(&shortcut.showCommand, bytes.data() + 0x3C, sizeof(INT32));
    return shortcut;
}

class CreateShortcut : public testing::Test {
protected:
    static void SetUpTestSuite() { StartLikeTheInstaller(); }
    void SetUp() override {
        ASSERT_TRUE(CreateDirectoryW(shell::Utf16((scratch / "tolv")).c_str(), nullptr));
        WriteFileBytes(target(), "program");
        ASSERT_TRUE(CreateDirectoryW(shell::Utf16(links()).c_str(), nullptr));
    }

    std::string target() const { return scratch / "tolv\\Tolvane.exe"; }
    // Shortcuts go here, so that a listing shows exactly what was written.
    std::string links() const { return scratch / "links"; }

    ScratchFolder scratch;
};

// The ".lnk" is added only when the last part of the name holds no dot: "Tolvane" in folder "a.b"
// becomes "Tolvane.lnk", while "setup.x" stays as given.
TEST_F(CreateShortcut, AppendsLnkOnlyWhenTheLastPartHasNoDot) {
    const struct {
        const char* folder;  // under links(), made for the case
        const char* name;
        const char* written;
    } cases[] = {
        {"plain", "Tolvane", "Tolvane.lnk"},
        {"a.b", "Tolvane", "Tolvane.lnk"},  // a "." in a folder does not count
        {"lnk", "Tolvane.lnk", "Tolvane.lnk"},
        {"x", "setup.x", "setup.x"},
        // In code page 936 the second byte of 乗 is 0x5C: not a separator, so the "." before it
        // is in the last part.
        {"dbcs", "a.乗b", "a.乗b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = links() + "\\" + c.folder;
        ASSERT_TRUE(CreateDirectoryW(shell::Utf16(folder).c_str(), nullptr));

        ASSERT_TRUE(shell::CreateShortcut(folder + "\\" + c.name, target(), "Corvessa"));

        EXPECT_EQ(ListFolder(folder), c.written);
        const Shortcut shortcut = ReadShortcut(folder + "\\" + c.written);
        EXPECT_EQ(shortcut.path, target());
        EXPECT_EQ(shortcut.description, "Corvessa");
        EXPECT_EQ(shortcut.arguments, "");
        EXPECT_EQ(shortcut.workingFolder, "");
        // No show command was passed, yet the written link must carry SW_SHOW.
        EXPECT_EQ(shortcut.showCommand, SW_SHOW);
    }
}

TEST_F(CreateShortcut, ReplacesAnExistingShortcut) {
    WriteFileBytes(scratch / "tolv\\Other.exe", "other");
    ASSERT_TRUE(shell::CreateShortcut(links() + "\\Tolvane", scratch / "tolv\\Other.exe", "old"));
    // The second call over the same name replaces the first link instead of failing or writing a
    // second file.
    ASSERT_TRUE(shell::CreateShortcut(links() + "\\Tolvane", target(), "Corvessa"));

    EXPECT_EQ(ListFolder(links()), "Tolvane.lnk");
    const Shortcut shortcut = ReadShortcut(links() + "\\Tolvane.lnk");
    EXPECT_EQ(shortcut.path, target());
    EXPECT_EQ(shortcut.description, "Corvessa");
}

// std::nullopt for the description leaves it empty, while the arguments and working folder are
// stored as passed.
TEST_F(CreateShortcut, SetsArgumentsAndWorkingFolderOnlyWhenGiven) {
    ASSERT_TRUE(shell::CreateShortcut(links() + "\\Tolvane", target(), std::nullopt, "--demo 1",
                                      scratch / "tolv"));
    const Shortcut shortcut = ReadShortcut(links() + "\\Tolvane.lnk");
    EXPECT_EQ(shortcut.path, target());
    EXPECT_EQ(shortcut.description, "");
    EXPECT_EQ(shortcut.arguments, "--demo 1");
    EXPECT_EQ(shortcut.workingFolder, scratch / "tolv");
    EXPECT_EQ(shortcut.showCommand, SW_SHOW);
}

TEST_F(CreateShortcut, WritesNothingWhenTheFileNameDoesNotFitMaxPath) {
    const std::string folder = links() + "\\";
    // Builds a full path of exactly length bytes: folder, then x's, then end. length must be at
    // least folder.size() + end.size().
    const auto padded = [&](std::size_t length, const std::string& end) {
        return folder + std::string(length - folder.size() - end.size(), 'x') + end;
    };
    // 255 bytes + ".lnk" is the longest name that fits with its terminator.
    ASSERT_TRUE(shell::CreateShortcut(padded(255, ""), target()));
    // The listing holds just the file name, so the folder prefix is cut off the padded path.
    EXPECT_EQ(ListFolder(links()), padded(259, ".lnk").substr(folder.size()));
    ASSERT_TRUE(DeleteFileW(shell::Utf16(padded(259, ".lnk")).c_str()));

    // 256 bytes would grow to 260 with ".lnk" and to 261 with the terminator. A 260-byte name
    // already ending in ".lnk" gets nothing added, but it still leaves no room for the terminator.
    EXPECT_FALSE(shell::CreateShortcut(padded(256, ""), target()));
    EXPECT_FALSE(shell::CreateShortcut(padded(260, ".lnk"), target()));
    EXPECT_EQ(ListFolder(links()), "");
}

TEST_F(CreateShortcut, FailsInAMissingFolder) {
    // The missing folder is not created, so nothing appears under links.
    EXPECT_FALSE(shell::CreateShortcut(links() + "\\missing\\Tolvane", target(), "Corvessa"));
    EXPECT_EQ(ListFolder(links()), "");
}

}  // namespace
