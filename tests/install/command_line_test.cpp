// The installer's command line as it is read: switches, values, quotes, and
// which command lines are usage errors.
#include "installer/command_line.h"
#include "installer/exit_codes.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

using installer::CommandLine;
using installer::ParseCommandLine;

namespace {

std::string CurrentFolder() {
    char folder[MAX_PATH];
    const DWORD length = GetCurrentDirectoryA(sizeof(folder), folder);
    return std::string(folder, length);
}

}  // namespace

TEST(CommandLine, Accepted) {
    struct Case {
        const char* line;
        bool silent, run, help;
        std::string folder, log;
    };
    const Case cases[] = {
        {"TolvaneSetup.exe", false, false, false, "", ""},
        {"\"C:\\a b\\TolvaneSetup.exe\" /S /RUN", true, true, false, "", ""},
        {"x.exe /s /run /Log=D:\\l.txt", true, true, false, "", "D:\\l.txt"},
        {"x.exe  \t/RUN\t/d=e:\\Tolvane /S", true, true, false, "E:\\Tolvane", ""},
        {"x.exe \"/D=e:\\Program Files\\套件\" /S", true, false, false, "E:\\Program Files\\套件", ""},
        {"x.exe /D=\"E:\\a b\\c\\\\\" /LOG=\"D:\\x y\\l.log\"", false, false, false, "E:\\a b\\c", "D:\\x y\\l.log"},
        {"x.exe /D=E:\\a\\..\\b\\.\\c", false, false, false, "E:\\b\\c", ""},
        {"x.exe /D=E:/a//b/", false, false, false, "E:\\a\\b", ""},
        // Characters whose second byte in code page 936 is "|" or "\" are names, not faults or separators;
        // so are those outside it.
        {"x.exe /D=E:\\亅", false, false, false, "E:\\亅", ""},
        {"x.exe /D=E:\\乗", false, false, false, "E:\\乗", ""},
        {"x.exe \"/D=E:\\설치 😀\"", false, false, false, "E:\\설치 😀", ""},
        {"x.exe /?", false, false, true, "", ""},
        {"x.exe /LOG=rel\\install.log", false, false, false, "", CurrentFolder() + "\\rel\\install.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const CommandLine parsed = ParseCommandLine(c.line);
        EXPECT_EQ(parsed.usageError, "");
        EXPECT_EQ(parsed.silent, c.silent);
        EXPECT_EQ(parsed.run, c.run);
        EXPECT_EQ(parsed.help, c.help);
        EXPECT_EQ(parsed.folder, c.folder);
        EXPECT_EQ(parsed.logPath, c.log);
    }
}

TEST(CommandLine, UsageErrors) {
    const char* const lines[] = {
        "x.exe /X",
        "x.exe S",
        "x.exe /SILENT",
        "x.exe /S=1",
        "x.exe \"\"",
        "x.exe /D=",
        "x.exe /D=tolv",
        "x.exe /D=E:tolv",
        "x.exe /D=\\tolv",
        "x.exe /D=\\\\server\\share\\tolv",
        "x.exe /D=E:\\",
        "x.exe /D=E:\\a\\..",
        "x.exe /D=E:\\a*b",
        "x.exe /D=E:\\a:b",
        "x.exe /D=E:\\a|b",
        "x.exe /D=E:\\a /D=E:\\b",
        "x.exe /D=E:\\Program Files\\Tolvane",  // unquoted: "Files\Tolvane" is an argument of its own
        "x.exe /LOG=",
        "x.exe /LOG=a.log /LOG=b.log",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        EXPECT_NE(ParseCommandLine(line).usageError, "");
    }
}

// A /S anywhere means no usage box, also after the faulty argument; /? in
// silent mode is a usage error too.
TEST(CommandLine, SilentUsageIsExitCodeTwo) {
    for (const char* line : {"x.exe /X /S", "x.exe /s /D=tolv", "x.exe /? /S"}) {
        SCOPED_TRACE(line);
        const CommandLine parsed = ParseCommandLine(line);
        EXPECT_TRUE(parsed.silent);
        EXPECT_EQ(installer::ShowUsage(parsed), installer::exit_code::kUsage);
    }
}

// The uninstaller's command line: /S, /LOG= and /? as the installer's; the
// installer's /D= and /RUN mean nothing to it, and only it takes /CLEANUP=.
TEST(CommandLine, UninstallerSwitches) {
    struct Case {
        const char* line;
        bool uninstaller, error;
        std::string cleanup;
    };
    const Case cases[] = {
        {"uninstall.exe /s /LOG=D:\\u.log", true, false, ""},
        {"\"C:\\t\\uninstall.exe\" /CLEANUP=1c,2a0", true, false, "1c,2a0"},
        {"uninstall.exe /S /D=E:\\tolv", true, true, ""},
        {"uninstall.exe /RUN /S", true, true, ""},
        {"TolvaneSetup.exe /CLEANUP=1c,2a0", false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const CommandLine parsed = ParseCommandLine(c.line, c.uninstaller);
        EXPECT_EQ(parsed.usageError.empty(), !c.error);
        EXPECT_EQ(parsed.cleanup, c.cleanup);
    }
    EXPECT_EQ(installer::UsageText(true).rfind("用法：uninstall.exe [/S] [/LOG=文件] [/?]", 0), 0u);
}
