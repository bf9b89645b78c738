#include <gtest/gtest.h>
#include <windows.h>

#include "services/shell/shell.h"
#include "services/shell/start_as_user.h"
#include "services/shell/wide.h"
#include "tests/shell/scratch.h"
#include "tests/shell/startup.h"

namespace {

using shell::StartRoute;

// The route for each pair of tokens, this process's and the desktop shell's.
// Wine cannot elevate (it tells every program, its desktop's too, that it is
// elevated), so these are given as values.
TEST(StartRoute, TakesTheShellOnlyWhenElevatedAboveTheDesktop) {
    struct Case {
        const char* what;
        bool elevated;
        std::optional<bool> shellElevated, sameUserAsShell;
        StartRoute route;
    };
    const Case cases[] = {
        {"a standard user, or an administrator's filtered half", false, false, true, StartRoute::Direct},
        {"not elevated, another user's desktop", false, false, false, StartRoute::Direct},
        {"not elevated, and no desktop", false, std::nullopt, std::nullopt, StartRoute::Direct},
        {"an administrator elevated by consent, the desktop filtered", true, false, true, StartRoute::ThroughShell},
        {"an administrator's password typed by a standard user", true, false, false, StartRoute::ThroughShell},
        {"elevated as another user whose desktop is elevated too", true, true, false, StartRoute::ThroughShell},
        {"elevated, the desktop's token unreadable", true, std::nullopt, std::nullopt, StartRoute::ThroughShell},
        {"elevated, the desktop's user unknown", true, true, std::nullopt, StartRoute::ThroughShell},
        {"UAC off or the built-in Administrator: the desktop as elevated", true, true, true, StartRoute::Direct},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.route, shell::ChooseStartRoute({c.elevated, c.shellElevated, c.sameUserAsShell})) << c.what;
}

// The shell's start as Wine's desktop does it (Wine tells every program it is
// the elevated half of a split token, so its installs take this route too):
// the program starts in its own folder, its path quoted, with a normal window.
TEST(StartThroughShell, TheDesktopStartsTheProgramInItsOwnFolder) {
    StartLikeTheInstaller();
    ScratchFolder scratch;
    const std::string folder = scratch / "two words";
    const std::string program = folder + "\\tolvane-probe-console.exe";
    ASSERT_TRUE(CreateDirectoryW(shell::Utf16(folder).c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(shell::Utf16(shell::OwnFolder() + "\\tolvane-probe-console.exe").c_str(),
                          shell::Utf16(program).c_str(), TRUE));
    ASSERT_TRUE(shell::StartThroughShell(program));
    // Started by the desktop, the probe has the desktop's environment: its record lies beside it,
    // written whole, and the probe ends at once.
    std::string record;
    for (const ULONGLONG start = GetTickCount64(); record.empty() && GetTickCount64() - start < 60000; Sleep(20))
        record = ReadFileBytes(program + ".start.txt");
    EXPECT_NE(std::string::npos, record.find("cwd=" + folder + "\n")) << record;
    EXPECT_NE(std::string::npos, record.find("cmdline=\"" + program + "\"\n")) << record;
    EXPECT_NE(std::string::npos, record.find("show=" + std::to_string(SW_SHOWNORMAL) + "\n")) << record;
}

}  // namespace
