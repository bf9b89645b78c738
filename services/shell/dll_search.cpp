#include "services/shell/dll_search.h"

#include <string>

namespace shell {

void HardenDllSearch() {
    // Windows 7 has it only with KB2533623.
    const auto setDefaultDirectories =
        FindFunction<BOOL WINAPI(DWORD)>(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories");
    if (!setDefaultDirectories || !setDefaultDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
        (void)SetDllDirectoryA("");  // takes the current folder out of the search
    // Without the call above the own folder still comes first, so the DLLs
    // that a later call loads by name are loaded now, by full path. They stay
    // loaded for the life of the process: that is the point.
    char system[MAX_PATH];
    const UINT length = GetSystemDirectoryA(system, sizeof system);
    if (length == 0 || length >= sizeof system) return;
    for (const char* name : kSystemDllsLoadedByName)
        (void)LoadLibraryExA((std::string(system, length) + "\\" + name + ".dll").c_str(), nullptr,
                             LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace shell
