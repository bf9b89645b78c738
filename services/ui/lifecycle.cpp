// Start-up, the exit routines, the end of the program and the fatal stop.
#include "services/shell/dll_search.h"
#include "services/shell/shell.h"
#include "services/shell/wide.h"
#include "services/ui/services.h"
#include "services/ui/state.h"
#include <commctrl.h>
#include <ole2.h>
#include <algorithm>
#include <new>
#include <utility>

namespace ui {

// Class of the hidden service window, which other threads send the stop message to so that the
// ending runs on the UI thread.
static const wchar_t kServiceClass[] = L"TolvaneServices";

// A failed allocation cannot build a message of its own.
static void OnOutOfMemory() { FatalStop("内存不足"); }

static LRESULT CALLBACK ServiceWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The exit code travels in wParam; EndProgram, reached here on the UI thread, does not return.
    if (message == kStopMessage) EndProgram(static_cast<int>(wParam));
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The registration result is not checked; if registration fails, the window cannot be created, and
// that is a fatal stop.
static void CreateServiceWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ServiceWindowProc;
    wc.hInstance = Instance();
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    wc.lpszClassName = kServiceClass;
    (void)RegisterClassW(&wc);
    State().serviceWindow =
        CreateWindowExW(WS_EX_TOOLWINDOW, kServiceClass, L"", 0, 0, 0, 0, 0, nullptr, nullptr, Instance(), nullptr);
    if (!State().serviceWindow) FatalStop("无法创建服务窗口");
}

// Records point into s.templates, not into the caller's vector, so s.templates must not be
// reassigned or grown afterwards. Each form must start with its one window control; an empty form
// list is also fatal.
static void BuildFormRecords(const std::vector<FormTemplate>& forms) {
    ServicesState& s = State();
    s.templates = forms;
    for (const FormTemplate& form : s.templates) {
        if (form.controls.empty() || form.controls[0].kind != Kind::Window) FatalStop("无法读取窗口模板");
        FormRecord& record = s.records.emplace_back();
        record.form = &form;
        // There is one record per template control at the same index, so a control index addresses
        // both.
        record.controls = std::vector<ControlRecord>(form.controls.size());
        for (size_t i = 0; i < form.controls.size(); ++i) {
            const ControlTemplate& control = form.controls[i];
            if (i > 0 && control.kind == Kind::Window) FatalStop("无法读取窗口模板: " + control.name);
            record.controls[i].form = &control;
            record.controls[i].width = control.width;
            record.controls[i].visible = control.visible;
        }
    }
    if (s.records.empty()) FatalStop("无法读取窗口模板");
}

// Common controls 6 (tooltips among them), through the manifest. Not linked:
// comctl32 is no KnownDLL, and as an import it would be looked for beside the
// program before the entry point could make the search safe.
static void StartCommonControls() {
    HMODULE library = LoadLibraryW(L"comctl32.dll");
    const auto initialise = shell::FindFunction<decltype(InitCommonControlsEx)>(library, "InitCommonControlsEx");
    if (!initialise) FatalStop("无法加载通用控件库 comctl32.dll");
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    (void)initialise(&controls);
}

void InitialiseServices(const std::vector<FormTemplate>& forms) {
    ServicesState& s = State();
    // The handler is set first so that an allocation failure during the rest of start-up already
    // ends in a fatal stop.
    std::set_new_handler(OnOutOfMemory);
    // A drive without a medium makes file calls fail instead of prompting.
    const UINT mode = SetErrorMode(0);
    (void)SetErrorMode(mode | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // Remembered so that OLE is uninitialised at the end only if it started.
    s.oleInitialised = SUCCEEDED(OleInitialize(nullptr));
    shell::FixOwnFolder();
    (void)SetCurrentDirectoryW(shell::Utf16(shell::OwnFolder()).c_str());
    CreateServiceWindow();
    // Set only after the service window exists; until then OnUiThread counts every thread as the
    // UI thread.
    s.uiThread = GetCurrentThreadId();
    StartCommonControls();
    BuildFormRecords(forms);
}

void RegisterExitRoutine(void (*routine)()) {
    auto& routines = State().exitRoutines;
    // A routine registered twice is kept once, and routines run in registration order.
    if (std::find(routines.begin(), routines.end(), routine) == routines.end()) routines.push_back(routine);
}

// The order of steps matters. shutDownBegun tells other threads in EndProgram to wait rather than
// exit, and clearing live handles makes LiveWindow report no window. Only then do the routines
// run, followed by the service window's end and OLE's.
[[noreturn]] static void EndOnUiThread(int exitCode) {
    ServicesState& s = State();
    ++s.suppression;
    s.shutDownBegun = true;
    for (FormRecord& record : s.records)
        for (ControlRecord& control : record.controls) control.live = nullptr;
    // Copied first: a routine must not change the list it runs from.
    const std::vector<void (*)()> routines = std::move(s.exitRoutines);
    // A routine that registers another adds it to this emptied list, which is never run again.
    s.exitRoutines.clear();
    for (auto routine : routines) routine();
    if (s.serviceWindow) (void)DestroyWindow(std::exchange(s.serviceWindow, nullptr));
    if (std::exchange(s.oleInitialised, false)) OleUninitialize();
    ExitProcess(static_cast<UINT>(exitCode));
}

void EndProgram(int exitCode) {
    ServicesState& s = State();
    // This path never returns.
    if (OnUiThread()) EndOnUiThread(exitCode);
    ++s.suppression;
    // SendMessageW waits until the UI thread has handled the stop.
    if (HWND service = s.serviceWindow) (void)SendMessageW(service, kStopMessage, static_cast<WPARAM>(exitCode), 0);
    // If shutdown did not begin, the UI thread did not take the stop (for example, there is no
    // service window), so this thread ends the process itself.
    if (!s.shutDownBegun) ExitProcess(static_cast<UINT>(exitCode));
    // The UI thread is ending the process.
    for (;;) Sleep(INFINITE);
}

void FatalStop(const std::string& what) {
    ServicesState& s = State();
    ++s.suppression;
    // With a quiet code set, the message box is skipped and that code becomes the exit code;
    // otherwise the code is kFatalStopExitCode.
    if (!s.quietFatalStopCode)
        (void)MessageBoxW(nullptr, shell::Utf16("程序运行时发生错误，将要退出。\n\n" + what).c_str(),
                          shell::Utf16("运行时错误").c_str(), MB_ICONERROR);
    // No exit routine runs after a fatal stop.
    s.exitRoutines.clear();
    EndProgram(s.quietFatalStopCode.value_or(kFatalStopExitCode));
}

// Makes every later fatal stop silent, ending with this exit code.
void QuietFatalStops(int exitCode) { State().quietFatalStopCode = exitCode; }

void RunProgram(int (*entryPoint)()) {
    (void)entryPoint();
    EndProgram(static_cast<int>(State().quitCode));
}

}  // namespace ui
