#pragma once
// The installer window's progress bar (the label 3 pixels high) and status
// label (the label at x 232), as the test programs find and read them.
#include <windows.h>

#include <string>

namespace barwatch {

struct Controls {
    HWND window = nullptr;
    HWND bar = nullptr;
    HWND status = nullptr;
};

struct State {
    int width = -1;
    bool visible = false;
    std::string caption;
    bool operator==(const State&) const = default;
};

inline std::string ClassName(HWND window) {
    char name[64] = {};
    (void)GetClassNameA(window, name, sizeof(name));
    return name;
}

inline BOOL CALLBACK FindControl(HWND child, LPARAM data) {
    auto* controls = reinterpret_cast<Controls*>(data);
    if (ClassName(child) != "TolvaneLabel") return TRUE;
    RECT r;
    (void)GetWindowRect(child, &r);
    (void)MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    if (r.bottom - r.top == 3) controls->bar = child;
    if (r.left == 232) controls->status = child;
    return TRUE;
}

// The shown installer window and its two labels, or an empty record.
inline Controls FindControls() {
    Controls controls;
    controls.window = FindWindowExA(nullptr, nullptr, "TolvaneForm", nullptr);
    if (!controls.window || !IsWindowVisible(controls.window)) return {};
    (void)EnumChildWindows(controls.window, FindControl, reinterpret_cast<LPARAM>(&controls));
    return controls.bar && controls.status ? controls : Controls{};
}

// Reads the window without sending it a message when it is another
// process's, so it works while the owner thread is held.
inline State ReadState(const Controls& controls) {
    State state;
    RECT r;
    if (!GetWindowRect(controls.bar, &r)) return state;
    state.width = r.right - r.left;
    state.visible = IsWindowVisible(controls.bar) != 0;
    char text[1024] = {};
    (void)GetWindowTextA(controls.status, text, sizeof(text));
    state.caption = text;
    return state;
}

// The events by which the hold hook inside the installer and the watcher take turns.
constexpr char kHeldEvent[] = "TolvaneBarwatch.held";
constexpr char kGoEvent[] = "TolvaneBarwatch.go";

}  // namespace barwatch
