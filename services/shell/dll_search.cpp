#include "services/shell/dll_search.h"

#include <string>

#include "services/shell/wide.h"

namespace shell {

void HardenDllSearch() {
    // Windows 7 has it only with KB2533623, so it is not imported.
    const auto setDefaultDirectories = FindFunction<decltype(SetDefaultDllDirectories)>(
        GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
    if (!setDefaultDirectories || !setDefaultDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
        (void)SetDllDirectoryW(L"");  // takes the current folder out of the search
    LoadSystemDlls();
}

void LoadSystemDlls() {
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    // They stay loaded for the life of the process: that is the point.
    for (const char* name : kSystemDllsLoadedByName)
        (void)LoadLibraryExW((std::wstring(system, length) + L"\\" + Utf16(name) + L".dll").c_str(), nullptr,
                             LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace shell
