// Reads the installer window from another process through the accessibility
// API (oleacc), as a screen reader does, where X sees only pixels.
//
//   tolvane-accspy controls CLASS   for the top-level window of window class CLASS: one line for
//                                   the window, then one for each child window in stacking order:
//                                   "WINDOWCLASS|ROLE|NAME|VALUE|STATES", ROLE a word (pushbutton,
//                                   combobox, progressbar, statictext, client, window) or the number,
//                                   STATES the words focused, focusable, invisible, unavailable
//   tolvane-accspy watch CLASS OUT  appends to OUT each value and name change that the window's
//                                   controls announce, as "value TEXT" or "name TEXT" (read when the
//                                   event comes), until the window is gone; OUT.ready is made once
//                                   it listens. Gives up after 120 s without the window ending.
//
// Exit codes: 0, 1 when there is no such window or it cannot be read, 64 usage.
// Texts are UTF-8.
#include <windows.h>
#include <oleacc.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "services/shell/com_ptr.h"
#include "services/shell/wide.h"

namespace {

std::string Text(BSTR text) {
    const std::string utf8 = text ? shell::Utf8(std::wstring(text, SysStringLen(text))) : std::string();
    SysFreeString(text);
    return utf8;
}

std::string RoleWord(long role) {
    switch (role) {
    case ROLE_SYSTEM_PUSHBUTTON: return "pushbutton";
    case ROLE_SYSTEM_COMBOBOX: return "combobox";
    case ROLE_SYSTEM_PROGRESSBAR: return "progressbar";
    case ROLE_SYSTEM_STATICTEXT: return "statictext";
    case ROLE_SYSTEM_CLIENT: return "client";
    case ROLE_SYSTEM_WINDOW: return "window";
    default: return std::to_string(role);
    }
}

std::string StateWords(long state) {
    std::string words;
    const auto add = [&](long flag, const char* word) {
        if (!(state & flag)) return;
        if (!words.empty()) words += ' ';
        words += word;
    };
    add(STATE_SYSTEM_FOCUSED, "focused");
    add(STATE_SYSTEM_FOCUSABLE, "focusable");
    add(STATE_SYSTEM_INVISIBLE, "invisible");
    add(STATE_SYSTEM_UNAVAILABLE, "unavailable");
    return words;
}

VARIANT Self() {
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

std::string NameOf(IAccessible* object) {
    BSTR name = nullptr;
    return SUCCEEDED(object->get_accName(Self(), &name)) ? Text(name) : std::string();
}

std::string ValueOf(IAccessible* object) {
    BSTR value = nullptr;
    return SUCCEEDED(object->get_accValue(Self(), &value)) ? Text(value) : std::string();
}

std::string ClassOf(HWND window) {
    wchar_t name[256] = {};
    (void)GetClassNameW(window, name, 256);
    return shell::Utf8(name);
}

bool PrintObject(HWND window) {
    ComPtr<IAccessible> object;
    const HRESULT got = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible, object.Out());
    if (FAILED(got)) {
        std::fprintf(stderr, "%s: no accessible object (0x%08lx)\n", ClassOf(window).c_str(), static_cast<unsigned long>(got));
        return false;
    }
    VARIANT role, state;
    VariantInit(&role);
    VariantInit(&state);
    const bool hasRole = SUCCEEDED(object->get_accRole(Self(), &role)) && role.vt == VT_I4;
    const bool hasState = SUCCEEDED(object->get_accState(Self(), &state)) && state.vt == VT_I4;
    std::printf("%s|%s|%s|%s|%s\n", ClassOf(window).c_str(), hasRole ? RoleWord(role.lVal).c_str() : "?",
                NameOf(object.operator->()).c_str(), ValueOf(object.operator->()).c_str(),
                hasState ? StateWords(state.lVal).c_str() : "?");
    return true;
}

int Controls(HWND top) {
    bool read = PrintObject(top);
    for (HWND child = GetWindow(GetWindow(top, GW_CHILD), GW_HWNDFIRST); child; child = GetWindow(child, GW_HWNDNEXT))
        read = PrintObject(child) && read;
    return read ? 0 : 1;
}

struct Watch {
    HWND top = nullptr;
    FILE* out = nullptr;
};
Watch watch;

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (!window || object != OBJID_CLIENT || GetAncestor(window, GA_ROOT) != watch.top) return;
    ComPtr<IAccessible> found;
    VARIANT which;
    VariantInit(&which);
    if (FAILED(AccessibleObjectFromEvent(window, static_cast<DWORD>(object), static_cast<DWORD>(child),
                                         reinterpret_cast<IAccessible**>(found.Out()), &which)))
        return;
    const bool value = event == EVENT_OBJECT_VALUECHANGE;
    const std::string text = value ? ValueOf(found.operator->()) : NameOf(found.operator->());
    std::fprintf(watch.out, "%s %s\n", value ? "value" : "name", text.c_str());
    (void)std::fflush(watch.out);
}

int WatchChanges(HWND top, const std::wstring& out) {
    watch.top = top;
    watch.out = _wfopen(out.c_str(), L"ab");
    if (!watch.out) return 1;
    DWORD process = 0;
    (void)GetWindowThreadProcessId(top, &process);
    const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, OnEvent,
                                               process, 0, WINEVENT_OUTOFCONTEXT);
    if (!hook) return 1;
    if (FILE* ready = _wfopen((out + L".ready").c_str(), L"wb")) (void)std::fclose(ready);
    // The window's end is looked for at each tick; the events come between.
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, nullptr);
    const DWORD start = GetTickCount();
    MSG message;
    while (IsWindow(top) && GetTickCount() - start < 120000 && GetMessageW(&message, nullptr, 0, 0) > 0)
        (void)DispatchMessageW(&message);
    (void)KillTimer(nullptr, timer);
    (void)UnhookWinEvent(hook);
    (void)std::fclose(watch.out);
    return IsWindow(top) ? 1 : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 64;
    (void)_setmode(_fileno(stdout), _O_BINARY);  // lines end in LF alone
    const std::wstring mode = argv[1];
    if (FAILED(CoInitialize(nullptr))) return 1;
    const HWND top = FindWindowW(argv[2], nullptr);
    int code = 64;
    if (!top) code = 1;
    else if (mode == L"controls" && argc == 3) code = Controls(top);
    else if (mode == L"watch" && argc == 4) code = WatchChanges(top, argv[3]);
    CoUninitialize();
    return code;
}
