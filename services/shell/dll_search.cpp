#include "services/shell/dll_search.h"

#include <string>

namespace shell {

void HardenDllSearch() {
    // Windows 7 has it only with KB2533623, so it is not imported.
    const auto setDefaultDirectories = FindFunction<decltype(SetDefaultDllDirectories)>(
        GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories");
    if (!setDefaultDirectories || !setDefaultDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
        (void)SetDllDirectoryA("");  // takes the current folder out of the search
    LoadSystemDlls();
}

void LoadSystemDlls() {
    char system[MAX_PATH];
    const UINT length = GetSystemDirectoryA(system, sizeof system);
    if (length == 0 || length >= sizeof system) return;
    // They stay loaded for the life of the process: that is the point.
    for (const char* name : kSystemDllsLoadedByName)
        (void)LoadLibraryExA((std::string(system, length) + "\\" + name + ".dll").c_str(), nullptr,
                             LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace shell
