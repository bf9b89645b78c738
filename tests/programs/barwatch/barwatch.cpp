// Watches the installer window's progress bar and status label from another
// process.
//
//   tolvane-barwatch OUT [HOLD_DIR]
//
// Waits up to 20 s for the installer window. Without HOLD_DIR it polls the bar
// and the status label in a tight loop until the window is gone; every
// distinct state is appended to OUT as "seen WIDTH VISIBLE CAPTION" (caption
// in ANSI bytes). "end" follows when the window has gone. Exit code 0, or 1
// when no window came or the hold hook could not be set.
//
// With HOLD_DIR the installer is held at every change of what it shows while
// the bar is shown: tolvane-barhold.dll (next to this program), hooked into
// the installer's UI thread, stops that thread between two messages once the
// change is painted and on the screen. Only that thread changes the window,
// so the state stays as it is: it is written as "hold N WIDTH VISIBLE
// CAPTION" to OUT and to HOLD_DIR\held-N, and the installer goes on when
// HOLD_DIR\go-N exists (or after 20 s).
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>

#include "services/shell/handle.h"
#include "tests/programs/barwatch/installer_controls.h"

namespace {

using barwatch::Controls;
using barwatch::State;

Controls WaitForWindow() {
    for (int tick = 0; tick < 2000; ++tick) {
        const Controls controls = barwatch::FindControls();
        if (controls.window) return controls;
        Sleep(10);
    }
    return {};
}

std::string Line(const std::string& what, const State& state) {
    return what + " " + std::to_string(state.width) + " " + (state.visible ? "1" : "0") + " " + state.caption + "\n";
}

void Append(const std::string& file, const std::string& text) {
    if (FILE* out = std::fopen(file.c_str(), "ab")) {
        (void)std::fputs(text.c_str(), out);
        (void)std::fclose(out);
    }
}

void Watch(const Controls& controls, const std::string& out) {
    State last = barwatch::ReadState(controls);
    Append(out, Line("seen", last));
    while (IsWindow(controls.window)) {
        const State now = barwatch::ReadState(controls);
        if (now.width < 0 || now == last) continue;
        Append(out, Line("seen", now));
        last = now;
    }
}

std::string OwnFolder() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    const std::string own(path, length);
    return own.substr(0, own.find_last_of('\\'));
}

struct Unhook {
    void operator()(HHOOK hook) const { (void)UnhookWindowsHookEx(hook); }
};

bool Hold(const Controls& controls, const std::string& out, const std::string& holdDir) {
    const UniqueKernelHandle held(CreateEventA(nullptr, FALSE, FALSE, barwatch::kHeldEvent));
    const UniqueKernelHandle go(CreateEventA(nullptr, FALSE, FALSE, barwatch::kGoEvent));
    HMODULE hook = LoadLibraryA((OwnFolder() + "\\tolvane-barhold.dll").c_str());
    const auto proc = hook ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(hook, "OnGetMessage"))) : nullptr;
    const DWORD uiThread = GetWindowThreadProcessId(controls.window, nullptr);
    const std::unique_ptr<std::remove_pointer_t<HHOOK>, Unhook> hooked(
        proc ? SetWindowsHookExA(WH_GETMESSAGE, proc, hook, uiThread) : nullptr);
    if (!held || !go || !hooked) {
        std::fprintf(stderr, "tolvane-barwatch: no hold hook (%lu)\n", GetLastError());
        return false;
    }
    Append(out, Line("seen", barwatch::ReadState(controls)));
    for (int holds = 1; IsWindow(controls.window);) {
        if (WaitForSingleObject(held.get(), 50) != WAIT_OBJECT_0) continue;
        const std::string line = Line("hold " + std::to_string(holds), barwatch::ReadState(controls));
        Append(out, line);
        const std::string name = holdDir + "\\held-" + std::to_string(holds);
        Append(name + ".part", line);
        (void)MoveFileA((name + ".part").c_str(), name.c_str());
        const std::string goFile = holdDir + "\\go-" + std::to_string(holds);
        for (int tick = 0; tick < 2000 && GetFileAttributesA(goFile.c_str()) == INVALID_FILE_ATTRIBUTES; ++tick)
            Sleep(10);
        (void)SetEvent(go.get());
        ++holds;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: tolvane-barwatch OUT [HOLD_DIR]\n");
        return 64;
    }
    const std::string out = argv[1];
    const Controls controls = WaitForWindow();
    if (!controls.window) return 1;
    if (argc == 3) {
        if (!Hold(controls, out, argv[2])) return 1;
    } else {
        Watch(controls, out);
    }
    Append(out, "end\n");
    return 0;
}
