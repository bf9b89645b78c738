#include <algorithm>
#include <iterator>

#include "services/shell/handle.h"
#include "services/shell/shell.h"
#include "services/shell/wide.h"

#ifndef _WIN64
static_assert(sizeof(STARTUPINFOW) == 68, "the 32-bit STARTUPINFOW is 68 bytes");
#endif

namespace shell {
namespace {

// Show modes 1..6 in order.
constexpr WORD kShowWindow[] = {
    SW_HIDE, SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED, SW_SHOWNOACTIVATE,
    SW_MINIMIZE,  // not SW_SHOWMINNOACTIVE
};
constexpr int kLastShowMode = static_cast<int>(std::size(kShowWindow));

}  // namespace

bool StartProgram(const std::string& program, const std::string& workingFolder, const std::string& arguments,
                  bool wait, int showMode) {
    if (program.empty() || workingFolder.empty()) return false;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = kShowWindow[std::clamp(showMode, 1, kLastShowMode) - 1];

    // The application name is given, so no part of a path with a blank is
    // ever tried as a program of its own ("D:\my apps\x.exe" as "D:\my.exe");
    // the line is quoted too, for the program's own reading of its first word.
    // CreateProcessW may write into its command line, so it gets a copy.
    std::wstring command = Utf16('"' + program + '"' + (arguments.empty() ? "" : " " + arguments));

    PROCESS_INFORMATION started{};
    if (!CreateProcessW(Utf16(program).c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        Utf16(workingFolder).c_str(), &startup, &started)) {
        return false;
    }
    // Declared in this order so that the thread handle is closed first.
    const UniqueKernelHandle process(started.hProcess);
    const UniqueKernelHandle thread(started.hThread);

    if (wait) {
        (void)WaitForSingleObject(process.get(), INFINITE);
    } else {
        (void)WaitForInputIdle(process.get(), 1000);
    }
    return true;
}

}  // namespace shell
