/*
 * Answers the window modes of the winspy helper. RunWindowReport checks the mode and argument
 * count, finds the top-level window by its class, and hands it to one per-mode function that
 * prints to stdout and returns the exit code. Text crosses as UTF-16 from the window APIs and is
 * printed as UTF-8 through shell::Utf8. RunWindowReport answers -1 for a mode it does not know,
 * which lets winspy's Run try its own modes.
 */
#include "window_report.h"
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "services/shell/wide.h"

namespace {

std::string TextOf(HWND window) {
    // WM_GETTEXT rather than GetWindowTextA: it is answered by the window's
    // own process, which is what a tooltip needs to tell its current tip.
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    // WM_GETTEXTLENGTH leaves out the terminator, so one more wchar_t is made room for: a length
    // of 5 gives a buffer of 6; a negative or zero length still leaves room for the terminator
    // alone.
    std::vector<wchar_t> text(static_cast<size_t>(length > 0 ? length : 0) + 1);
    const LRESULT got = SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    // got is the count of characters copied, without the terminator, so the view stops there even
    // if the text shrank between the two messages.
    return shell::Utf8(std::wstring_view(text.data(), static_cast<size_t>(got > 0 ? got : 0)));
}

}  // namespace

std::string ClassOf(HWND window) {
    wchar_t name[256] = {};
    (void)GetClassNameW(window, name, 256);
    // GetClassNameW always terminates within the 256 characters; on failure the zeroed buffer
    // gives an empty string.
    return shell::Utf8(name);
}

std::string StoredText(HWND window) {
    std::vector<wchar_t> text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1);
    const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    return shell::Utf8(std::wstring_view(text.data(), static_cast<size_t>(length > 0 ? length : 0)));
}

namespace {

// The child's rectangle in the client coordinates of the top-level window.
RECT RectIn(HWND top, HWND child) {
    RECT r{};
    (void)GetWindowRect(child, &r);
    (void)MapWindowPoints(HWND_DESKTOP, top, reinterpret_cast<POINT*>(&r), 2);
    // Both corners are mapped as two points: a child at screen (300, 200) under a client area
    // whose origin is at screen (100, 50) comes out at (200, 150).
    return r;
}

// Prints width and height, not the right and bottom edges, so a rectangle from (10, 20) to (110,
// 45) prints "10 20 100 25".
void PrintRect(const RECT& r) { std::printf("%ld %ld %ld %ld", r.left, r.top, r.right - r.left, r.bottom - r.top); }

std::string ItemText(HWND combo, WPARAM index) {
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
    std::vector<wchar_t> wide(static_cast<size_t>(length > 0 ? length : 0) + 1);
    const LRESULT got = SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(wide.data()));
    return shell::Utf8(std::wstring_view(wide.data(), static_cast<size_t>(got > 0 ? got : 0)));
}

int Items(HWND top) {
    // Only the first ComboBox directly under the window is read; with none the mode ends with 1,
    // as for a missing window.
    HWND combo = FindWindowExW(top, nullptr, L"ComboBox", nullptr);
    if (!combo) return 1;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) std::printf("%s\n", ItemText(combo, static_cast<WPARAM>(i)).c_str());
    // CB_GETCURSEL answers CB_ERR (-1) when no item is selected, which prints as "selected -1".
    std::printf("selected %ld\n", static_cast<long>(SendMessageW(combo, CB_GETCURSEL, 0, 0)));
    return 0;
}

// All children when childClass is null, each line then naming the class.
int Children(HWND top, const char* childClass) {
    const std::wstring wanted = childClass ? shell::Utf16(childClass) : std::wstring();
    const wchar_t* name = childClass ? wanted.c_str() : nullptr;
    // FindWindowExW with the top window as parent walks only its direct children; a null class
    // name matches every class.
    for (HWND child = FindWindowExW(top, nullptr, name, nullptr); child; child = FindWindowExW(top, child, name, nullptr)) {
        if (!childClass) std::printf("%s ", ClassOf(child).c_str());
        PrintRect(RectIn(top, child));
        std::printf(" %d %s\n", IsWindowVisible(child) ? 1 : 0, StoredText(child).c_str());
    }
    return 0;
}

int Focus(HWND top) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    // The focus is asked of the thread that owns the window; a thread with no focused window
    // prints "none" and still ends with 0.
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &info) || !info.hwndFocus) {
        std::printf("none\n");
        return 0;
    }
    std::printf("%s ", ClassOf(info.hwndFocus).c_str());
    PrintRect(RectIn(top, info.hwndFocus));
    std::printf("\n");
    return 0;
}

int State(HWND top) {
    RECT r{};
    (void)GetWindowRect(top, &r);
    // Unlike the child modes, the rectangle here stays in screen coordinates from GetWindowRect.
    std::printf("%d %d ", IsWindowVisible(top) ? 1 : 0, IsIconic(top) ? 1 : 0);
    PrintRect(r);
    std::printf("\n");
    return 0;
}

BOOL CALLBACK PrintTooltip(HWND window, LPARAM) {
    // EnumWindows calls this for every top-level window; the class is compared without regard to
    // case, and TRUE keeps the enumeration going.
    if (_stricmp(ClassOf(window).c_str(), "tooltips_class32") == 0 && IsWindowVisible(window))
        std::printf("%s\n", TextOf(window).c_str());
    return TRUE;
}

// The suggested rectangle is written into the window's own process, where
// WM_DPICHANGED's lParam points.
int DpiChanged(HWND top, char** args) {
    // args holds five numbers, DPI, left, top, width and height; std::atoi turns anything
    // unreadable into 0.
    const UINT dpi = static_cast<UINT>(std::atoi(args[0]));
    const int left = std::atoi(args[1]), topEdge = std::atoi(args[2]);
    const RECT suggested{left, topEdge, left + std::atoi(args[3]), topEdge + std::atoi(args[4])};
    DWORD id = 0;
    (void)GetWindowThreadProcessId(top, &id);
    const HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, id);
    if (!process) return 1;
    void* remote = VirtualAllocEx(process, nullptr, sizeof(suggested), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    const bool written = remote && WriteProcessMemory(process, remote, &suggested, sizeof(suggested), nullptr);
    DWORD_PTR answer = 0;
    // Both halves of wParam carry the same DPI, as the message has separate X and Y values; the
    // send waits up to 10 s for the window to handle it.
    const bool sent = written && SendMessageTimeoutW(top, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                                                     reinterpret_cast<LPARAM>(remote), SMTO_NORMAL, 10000, &answer);
    // The block is released once the send has returned or timed out; the mode ends with 1 when the
    // process cannot be opened, the block cannot be made or written, or the send fails.
    if (remote) (void)VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    (void)CloseHandle(process);
    return sent ? 0 : 1;
}

}  // namespace

// argv[1] must exist: winspy's Run calls this only when argc is at least 2.
int RunWindowReport(int argc, char** argv) {
    const std::string mode = argv[1];
    if (mode == "tooltips") {
        (void)EnumWindows(PrintTooltip, 0);
        return 0;
    }
    const bool known = mode == "items" || mode == "children" || mode == "focus" || mode == "state" || mode == "wait-state" ||
                       mode == "restore" || mode == "dpi-changed" || mode == "taskbar-button";
    if (!known) return -1;
    // Three arguments are program, mode and class; children may add a class of child, and
    // dpi-changed adds its five numbers, making eight.
    if (argc != 3 && !(mode == "children" && argc == 4) && !(mode == "dpi-changed" && argc == 8)) return 64;
    const std::wstring topClass = shell::Utf16(argv[2]);
    // The first top-level window of that class is taken, whatever its title.
    HWND top = FindWindowW(topClass.c_str(), nullptr);
    // wait-state: the state once the window is shown, waiting up to 10 s for it.
    for (int i = 0; mode == "wait-state" && i < 200 && !(top && IsWindowVisible(top)); ++i) {
        // 200 tries of 50 ms give the 10 s limit; the window is searched for again each time, as
        // it may not exist yet.
        Sleep(50);
        top = FindWindowW(topClass.c_str(), nullptr);
    }
    // With wait-state, a window that exists but never became visible still goes on to State.
    if (!top) return 1;
    if (mode == "items") return Items(top);
    if (mode == "children") return Children(top, argc == 4 ? argv[3] : nullptr);
    if (mode == "focus") return Focus(top);
    if (mode == "state" || mode == "wait-state") return State(top);
    if (mode == "dpi-changed") return DpiChanged(top, argv + 3);
    // As the shell does once it has made the window's button; sent, so that the window has handled it.
    if (mode == "taskbar-button") {
        (void)SendMessageW(top, RegisterWindowMessageW(L"TaskbarButtonCreated"), 0, 0);
        // The registered message's answer is ignored; only its having been handled counts.
        return 0;
    }
    // As the taskbar button does.
    return PostMessageW(top, WM_SYSCOMMAND, SC_RESTORE, 0) ? 0 : 1;
}
