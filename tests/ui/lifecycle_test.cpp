// How the program ends: normally, from inside a handler, and by the fatal
// stop. Each case runs this test program again as a child process.
#include "test_form.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include "services/shell/wide.h"

using namespace test_form;

namespace {

// Path of the marks file, taken from argv[3] in main; it stays empty in the parent. The parent
// later reads the whole file back and compares the order of its lines.
std::string markFile;

// The stream is a temporary, so each call opens, appends one line and closes the file before
// returning. Lines written before a fatal stop are therefore already in the file when the child
// process ends.
void Mark(const char* text) {
    std::ofstream(markFile, std::ios::app) << text << "\n";
}

// ChildEntry registers this routine twice, yet the normal-end tests expect a single "exit routine"
// line. So a second registration of the same routine must not make it run twice.
void ExitRoutine() { Mark("exit routine"); }

// Runs on a second thread, so the close reaches the window only through the UI thread's message
// loop. The loop in ChildEntry then ends normally.
DWORD WINAPI CloseFromAnotherThread(void*) {
    ui::CloseWindow(0);
    return 0;
}

// Body of the child process, run through ui::RunProgram. It starts the services, registers the
// exit routine twice and loads window 0, then applies the chosen scenario before entering the
// message loop. A "not reached" line in the marks would mean a fatal stop returned to its caller.
int ChildEntry(const std::string& scenario) {
    StartServices();
    ui::RegisterExitRoutine(ExitRoutine);
    ui::RegisterExitRoutine(ExitRoutine);
    ui::LoadWindow(0);
    // The quiet test expects exit code 1 and no error box, which is the value set here.
    if (scenario == "quiet-close-after-destroy") ui::QuietFatalStops(1);
    if (scenario == "close-after-destroy" || scenario == "quiet-close-after-destroy") {
        // The first close destroys the window at once. The second close targets the destroyed
        // window and is the fatal stop: the tests expect the box, exit code -1 and an empty marks
        // file, so neither the loop's mark nor the exit routine may run.
        ui::CloseWindow(0, true);
        ui::CloseWindow(0);
        Mark("not reached");
    } else if (scenario == "caption-after-destroy") {
        ui::CloseWindow(0, true);
        ui::WriteInt(At(进度条), ui::Property::Width, 10);  // a width only stores
        // Unlike the width write above, this caption write on a destroyed window is what brings
        // the fatal stop.
        ui::WriteText(At(标签), ui::Property::Caption, "x");
        Mark("not reached");
    } else if (scenario == "quit-inside-handler") {
        // The window goes inside Process events, within a click handler
        // that runs from the message loop.
        OnClickRun([] {
            // Called on the UI thread, so the close message is queued and the first ProcessEvents
            // takes it and destroys the window. The second call must leave WM_QUIT in the queue,
            // which PM_NOREMOVE only inspects. The loop then ends on it, giving the expected
            // order: destroyed inside, quit queued, loop ended, exit routine.
            ui::CloseWindow(0);
            ui::ProcessEvents();
            MSG msg;
            if (!ui::LoadedHandle(0)) Mark("destroyed inside");
            ui::ProcessEvents();
            if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message == WM_QUIT) Mark("quit queued");
        });
        // The click is posted, not sent, so the handler runs from RunMessageLoop rather than from
        // ChildEntry itself. FindWindowExA returns the window's first child of class "Button".
        PostMessageA(FindWindowExA(ui::LoadedHandle(0), nullptr, "Button", nullptr), BM_CLICK, 0, 0);
    } else if (scenario == "close-from-thread") {
        // Only the thread handle is closed here; the thread keeps running and closes the window.
        CloseHandle(CreateThread(nullptr, 0, CloseFromAnotherThread, nullptr, 0, nullptr));
    }
    ui::RunMessageLoop();
    // Written only when the loop returns normally. The expected marks show the exit routine
    // running after this line, once ChildEntry has returned.
    Mark("loop ended");
    return 0;
}

struct ChildResult {
    // Stays 0 when the child cannot be started, since RunChild then returns a default result.
    DWORD exitCode = 0;
    // Set when the error box was seen at least once while polling.
    bool errorBox = false;
    // Contents of the marks file; empty when the child never wrote it.
    std::string marks;
};

// Runs a scenario in a child process; presses OK on its error box, if any.
ChildResult RunChild(const std::string& scenario) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof(self));
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    // One marks file per scenario in the temp folder.
    const std::string marks = std::string(temp) + "ui-lifecycle-" + scenario + ".txt";
    // Deleted first, so a file left by an earlier run cannot make an empty-marks check fail or a
    // marks comparison pass.
    DeleteFileW(shell::Utf16(marks).c_str());
    // The same executable is started again as "--child <scenario> <marks>", which matches main's
    // argc == 4 check. Both paths are quoted so spaces in them survive.
    std::string command = std::string("\"") + self + "\" --child " + scenario + " \"" + marks + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    // Wine refused a start once under CI's load, 7 ms in and with nothing on
    // the output: the start is the harness's, not the program under test, so
    // a refused one is named and tried again.
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
        if (!started) std::fprintf(stderr, "child %s not started: error %lu\n", scenario.c_str(), GetLastError());
    }
    EXPECT_TRUE(started) << scenario;
    if (!started) return {};
    ChildResult result;
    // Polls at most 300 times for 50 ms each, about 15 s. On every poll it looks for a dialog of
    // class #32770 with the error title and posts a click on its OK button, so a fatal stop's box
    // cannot keep the child alive.
    for (int i = 0; i < 300 && WaitForSingleObject(pi.hProcess, 50) == WAIT_TIMEOUT; ++i) {
        if (HWND box = FindWindowW(L"#32770", L"运行时错误")) {
            result.errorBox = true;
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
        }
    }
    // A child still running after the polling is ended with exit code 99, which none of the tests
    // accept.
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 99);
    GetExitCodeProcess(pi.hProcess, &result.exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::ifstream in(marks);
    std::stringstream text;
    text << in.rdbuf();
    result.marks = text.str();
    return result;
}

TEST(Lifecycle, FatalStopsShowTheBoxAndEndWithMinusOneWithoutTheExitRoutine) {
    for (const char* scenario : {"close-after-destroy", "caption-after-destroy"}) {
        const ChildResult r = RunChild(scenario);
        EXPECT_TRUE(r.errorBox) << scenario;
        // A fatal stop's code is -1, which reads back as the DWORD 0xFFFFFFFF.
        EXPECT_EQ(r.exitCode, static_cast<DWORD>(-1)) << scenario;
        EXPECT_EQ(r.marks, "") << scenario;
    }
}

TEST(Lifecycle, QuietFatalStopsShowNoBoxAndEndWithTheirCode) {
    const ChildResult r = RunChild("quiet-close-after-destroy");
    EXPECT_FALSE(r.errorBox);
    EXPECT_EQ(r.exitCode, 1u);
    EXPECT_EQ(r.marks, "");
}

TEST(Lifecycle, NormalEndsRunTheExitRoutineOnceAndExitWithZero) {
    const ChildResult r = RunChild("close-from-thread");
    EXPECT_FALSE(r.errorBox);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_EQ(r.marks, "loop ended\nexit routine\n");
}

TEST(Lifecycle, WindowDestroyedInsideProcessEventsLeavesQuitQueuedUntilTheLoop) {
    const ChildResult r = RunChild("quit-inside-handler");
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_EQ(r.marks, "destroyed inside\nquit queued\nloop ended\nexit routine\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--child") {
        markFile = argv[3];
        const std::string scenario = argv[2];
        // The lambda captures nothing, so the scenario reaches ChildEntry through this static
        // copy.
        static std::string chosen = scenario;
        ui::RunProgram([] { return ChildEntry(chosen); });
    }
    // Reached in the parent process, which runs the tests; each test starts children through
    // RunChild.
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
