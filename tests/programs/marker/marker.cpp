// A DLL that tells when it is loaded: its DllMain appends the path of the
// program that loaded it to a file named like the DLL with ".loaded" added,
// beside it. Tests put copies of it where a program must not load DLLs from.
#include <windows.h>

#include <string>

#include "services/shell/handle.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, void*) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    char dll[MAX_PATH], program[MAX_PATH];
    const DWORD dllLength = GetModuleFileNameA(self, dll, sizeof dll);
    const DWORD programLength = GetModuleFileNameA(nullptr, program, sizeof program);
    const UniqueFileHandle marker(CreateFileA((std::string(dll, dllLength) + ".loaded").c_str(), FILE_APPEND_DATA,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr));
    const std::string line = std::string(program, programLength) + "\r\n";
    DWORD written = 0;
    if (marker) (void)WriteFile(marker.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return TRUE;
}
