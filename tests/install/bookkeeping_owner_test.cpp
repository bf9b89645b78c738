// Whose bookkeeping an elevated run acts on, and whose files it keeps as
// unchanged (one decision). Wine runs every program elevated
// and reports every file as its user's, so the decision is tested on the
// values Windows gives for each owner; the reading of the owner runs for real.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "installer/engine/bookkeeping/data_folder.h"
#include "installer/engine/folder/bookkeeping_owner.h"
#include "installer/engine/folder/security.h"
#include "services/shell/wide.h"
#include "tests/shell/scratch.h"

namespace {

TEST(BookkeepingOwner, AnElevatedRunTrustsOnlyAdministratorsSystemAndItsOwnUser) {
    const std::wstring user = L"S-1-5-21-3623811015-3361044348-30300820-1013";
    const struct {
        bool elevated;
        const wchar_t* owner;
        bool trusted;
    } cases[] = {
        {true, L"S-1-5-32-544", true},                                   // Administrators: what an elevated run makes
        {true, L"S-1-5-18", true},                                       // SYSTEM
        {true, user.c_str(), true},                                              // the running user's own
        {true, L"S-1-5-21-3623811015-3361044348-30300820-1001", false},  // a standard user of the machine
        {true, L"S-1-5-21-3623811015-3361044348-30300820-101", false},   // a prefix of the user's
        {true, L"S-1-5-32-545", false},                                  // Users
        {true, L"S-1-1-0", false},                                       // Everyone
        {true, L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", false},  // TrustedInstaller
        {true, L"", false},                                              // an owner that could not be read
        {false, L"S-1-5-21-3623811015-3361044348-30300820-1001", true},  // unelevated: as the user could anyway
        {false, L"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shell::Utf8(c.owner) + (c.elevated ? " elevated" : " not elevated"));
        EXPECT_EQ(installer::TrustsOwner(c.elevated, std::wstring(c.owner), user), c.trusted);
    }
}

// The run's own bookkeeping, read for real: an elevated run (as Wine's are)
// keeps the files its user made, and drops nothing.
TEST(BookkeepingOwner, TheRunningUsersOwnBookkeepingStays) {
    ScratchFolder scratch;
    const std::string folder = scratch / "tolv";
    ASSERT_TRUE(CreateDirectoryW(shell::Utf16(folder).c_str(), nullptr));
    ASSERT_TRUE(installer::MakeInstallDataFolder(folder));
    for (const std::string& path : {installer::JournalPath(folder), installer::RecordPath(folder)}) {
        const HANDLE file = CreateFileW(shell::Utf16(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        (void)CloseHandle(file);
    }
    std::vector<std::string> dropped;
    EXPECT_FALSE(installer::TakeOverBookkeeping(folder, &dropped).Failed());
    EXPECT_TRUE(dropped.empty());
    EXPECT_NE(GetFileAttributesW(shell::Utf16(installer::RecordPath(folder)).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(installer::RunningUserSid().empty());
}

}  // namespace
