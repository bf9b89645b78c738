// Holds an installer's run at one of its hold points (installer/engine/hold_point.h)
// until the test lets it go, so that the test can act on the run in that state.
//
//   tolvane-holdpoint POINT SIGNAL_DIR
//
// Makes the point's events (POINT: BeforeComplete, AfterComplete or
// BeforeBackupsGo), creates
// SIGNAL_DIR\held once a run waits there, then lets the run go when
// SIGNAL_DIR\go exists. Exit code 0; 1 when the events cannot be made or no
// run came within 120 s; a run is never held for more than 120 s.
#include <windows.h>

#include <string>

#include "services/shell/handle.h"

namespace {

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 64;
    const std::wstring name = std::wstring(L"TolvaneHold.") + argv[1], signals = argv[2];
    const UniqueKernelHandle held(CreateEventW(nullptr, FALSE, FALSE, (name + L".held").c_str()));
    const UniqueKernelHandle go(CreateEventW(nullptr, TRUE, FALSE, (name + L".go").c_str()));
    if (!held || !go) return 1;
    const UniqueFileHandle ready(CreateFileW((signals + L"\\ready").c_str(), GENERIC_WRITE, 0, nullptr,
                                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (WaitForSingleObject(held.get(), 120000) != WAIT_OBJECT_0) return 1;
    const UniqueFileHandle told(CreateFileW((signals + L"\\held").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
    for (int ticks = 0; ticks < 2400 && !Exists(signals + L"\\go"); ++ticks) Sleep(50);
    (void)SetEvent(go.get());
    return 0;
}
