// A test helper that reads and answers message boxes from outside, where X
// sees only pixels, and shows one of its own for testing the helpers.
//
//   tolvane-winspy texts TITLE           print the static texts of each message box titled TITLE
//   tolvane-winspy ok TITLE              press OK on each message box titled TITLE
//   tolvane-winspy yes|no TITLE          press Yes or No on each message box titled TITLE
//   tolvane-winspy owner TITLE           print the class of each message box's owner window
//   tolvane-winspy show TITLE TEXT CODE  show a solid panel and a message box; exit with CODE
//                                        when the box is answered with OK
//   tolvane-winspy drives                print each drive as "D: TYPE [LABEL]", TYPE the number
//                                        of GetDriveTypeW, as the installer's drive list sees it
//   tolvane-winspy close TITLE           ask each top-level window titled TITLE to close (WM_CLOSE)
//                                        and wait until its program has ended
//
// and, for the top-level window of window class CLASS (window_report.cpp):
//   tolvane-winspy items CLASS           print the items of its combo box, then "selected INDEX"
//   tolvane-winspy children CLASS [CHILD] print each child (of class CHILD) as
//                                        "LEFT TOP WIDTH HEIGHT VISIBLE TEXT", in client coordinates;
//                                        without CHILD each line begins with the child's class
//   tolvane-winspy focus CLASS           print the keyboard focus of its thread as
//                                        "CHILDCLASS LEFT TOP WIDTH HEIGHT", or "none"
//   tolvane-winspy state CLASS           print "VISIBLE ICONIC LEFT TOP WIDTH HEIGHT"
//   tolvane-winspy wait-state CLASS      the same once the window is shown (waits up to 10 s)
//   tolvane-winspy restore CLASS         restore it as its taskbar button would
//   tolvane-winspy taskbar-button CLASS  tell it that its taskbar button exists, as the shell does
//   tolvane-winspy tooltips              print the text of each visible tooltip
//   tolvane-winspy dpi-changed CLASS DPI LEFT TOP WIDTH HEIGHT
//                                        tell it that its DPI is now DPI (WM_DPICHANGED), with
//                                        that rectangle suggested, and wait until it has taken it
//
//   tolvane-winspy serve                 answer requests read from stdin, one a line, its words
//                                        (a mode and its arguments) separated by tabs: each mode's
//                                        output, then a line "\x1e" followed by its exit code. One
//                                        process serves a whole test instead of one per look.
//
// Places and sizes are the screen's pixels at any display scale: winspy is per-monitor aware.
//
// texts, ok, yes and no exit 0 when they found a box, 1 when not; the window modes exit
// 1 when there is no such window. Arguments and texts are in UTF-8, whatever the
// system's code page; one line each.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "services/shell/handle.h"
#include "services/shell/wide.h"
#include "window_report.h"

namespace {

const char kDialogClass[] = "#32770";
const wchar_t kPanelClass[] = L"TolvaneWinspyPanel";
// The panel's colour, which the helpers' own test looks for on the screen.
const COLORREF kPanelColour = RGB(0, 136, 255);

struct BoxSearch {
    std::string title;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectBox(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<BoxSearch*>(data);
    if (ClassOf(window) == kDialogClass && StoredText(window) == search->title)
        search->found.push_back(window);
    return TRUE;
}

std::vector<HWND> FindBoxes(const std::string& title) {
    BoxSearch search{title, {}};
    (void)EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

BOOL CALLBACK PrintStaticText(HWND child, LPARAM) {
    const std::string text = StoredText(child);
    if (_stricmp(ClassOf(child).c_str(), "Static") == 0 && !text.empty())
        std::printf("%s\n", text.c_str());
    return TRUE;
}

void Press(HWND box, int button) {
    (void)PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                       reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

int Show(const char* title, const char* text, int code) {
    UniqueGdi<HBRUSH> brush(CreateSolidBrush(kPanelColour));
    WNDCLASSW panelClass = {};
    panelClass.lpfnWndProc = DefWindowProcW;
    panelClass.hInstance = GetModuleHandleW(nullptr);
    panelClass.hbrBackground = brush.get();
    panelClass.lpszClassName = kPanelClass;
    if (!RegisterClassW(&panelClass)) return 3;
    HWND panel = CreateWindowExW(0, kPanelClass, L"winspy panel", WS_POPUP | WS_VISIBLE, 100, 100,
                                 160, 90, nullptr, nullptr, panelClass.hInstance, nullptr);
    if (!panel) return 3;
    const int answer = MessageBoxW(nullptr, shell::Utf16(text).c_str(), shell::Utf16(title).c_str(), MB_OK);
    (void)DestroyWindow(panel);
    return answer == IDOK ? code : 2;
}

void PrintDrives() {
    wchar_t roots[512] = {};
    const DWORD length = GetLogicalDriveStringsW(512, roots);
    for (const wchar_t* root = roots; root < roots + length && *root; root += wcslen(root) + 1) {
        wchar_t label[MAX_PATH + 1] = {};
        if (!GetVolumeInformationW(root, label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0))
            label[0] = L'\0';
        std::printf("%c: %u%s%s\n", static_cast<char>(root[0]), GetDriveTypeW(root), label[0] ? " " : "",
                    shell::Utf8(label).c_str());
    }
}

// Waits until each window's process has ended: what a program writes on its
// way out (the probe's ended=1) is there when the caller goes on.
int CloseWindows(const char* title) {
    std::vector<UniqueKernelHandle> processes;
    int found = 0;
    const std::wstring wide = shell::Utf16(title);
    for (HWND top = FindWindowExW(nullptr, nullptr, nullptr, wide.c_str()); top;
         top = FindWindowExW(nullptr, top, nullptr, wide.c_str())) {
        ++found;
        DWORD id = 0;
        (void)GetWindowThreadProcessId(top, &id);
        processes.emplace_back(OpenProcess(SYNCHRONIZE, FALSE, id));
        (void)PostMessageW(top, WM_CLOSE, 0, 0);
    }
    for (const UniqueKernelHandle& process : processes)
        if (process && WaitForSingleObject(process.get(), 30000) != WAIT_OBJECT_0) return 1;
    return found ? 0 : 1;
}

// Unaware, it would be told every place and size scaled to 96 DPI.
void BecomeDpiAware() {
    typedef BOOL(WINAPI SetContext)(HANDLE);
    auto* set = reinterpret_cast<SetContext*>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
    const HANDLE perMonitorV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
    if (!set || !set(perMonitorV2)) (void)SetProcessDPIAware();
}

// Run: one request, args[0] being the program's name; answers its exit code.
int Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    const int argc = static_cast<int>(argv.size());
    if (argc == 2 && std::strcmp(argv[1], "drives") == 0) {
        PrintDrives();
        return 0;
    }
    if (argc >= 2) {
        const int reported = RunWindowReport(argc, argv.data());
        if (reported >= 0 && reported != 64) return reported;
    }
    if (argc == 3 && std::strcmp(argv[1], "close") == 0) return CloseWindows(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "show") == 0)
        return Show(argv[2], argv[3], std::atoi(argv[4]));
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "texts" && mode != "ok" && mode != "yes" && mode != "no" && mode != "owner") {
        std::fprintf(stderr, "usage: tolvane-winspy texts|ok|yes|no|owner|close TITLE | show TITLE TEXT CODE | drives | "
                     "items|focus|state|wait-state|restore|taskbar-button CLASS | children CLASS [CHILD] | tooltips\n");
        return 64;
    }
    const std::vector<HWND> boxes = FindBoxes(argv[2]);
    for (HWND box : boxes) {
        if (mode == "texts")
            (void)EnumChildWindows(box, PrintStaticText, 0);
        else if (mode == "owner")
            std::printf("%s\n", ClassOf(GetWindow(box, GW_OWNER)).c_str());
        else
            Press(box, mode == "ok" ? IDOK : mode == "yes" ? IDYES : IDNO);
    }
    return boxes.empty() ? 1 : 0;
}

// The requests of a test, until stdin ends. Each answer is flushed at once:
// the script waits for its end marker.
int Serve() {
    std::string line;
    for (int c = std::getchar(); c != EOF; c = std::getchar()) {
        if (c != '\n') {
            line.push_back(static_cast<char>(c));
            continue;
        }
        std::vector<std::string> args{"tolvane-winspy"};
        for (size_t start = 0;;) {
            const size_t tab = line.find('\t', start);
            args.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        line.clear();
        const int code = Run(args);
        std::printf("\x1e%d\n", code);
        (void)std::fflush(stdout);
        (void)std::fflush(stderr);
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** wideArgs) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(shell::Utf8(wideArgs[i]));
    BecomeDpiAware();
    // Lines end in \n alone, as the shell scripts reading them expect.
    (void)_setmode(_fileno(stdout), _O_BINARY);
    if (argc == 2 && args[1] == "serve") {
        (void)_setmode(_fileno(stdin), _O_BINARY);
        return Serve();
    }
    return Run(args);
}
