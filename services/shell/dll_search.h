#pragma once
// Where the program's DLLs come from. Started from a Downloads folder, the
// installer must not load a DLL that someone put beside it: Windows looks in
// the program's own folder first for every DLL that is not a KnownDLL.
#include <windows.h>

#include <array>

namespace shell {

// DLLs that the window, shell and COM code of some Windows version load by
// name. HardenDllSearch loads each from the system folder, so a later load by
// name finds the one already loaded.
inline constexpr std::array<const char*, 15> kSystemDllsLoadedByName = {
    "uxtheme", "dwmapi",        "version", "msimg32", "propsys", "cryptbase", "userenv",  "profapi",
    "ntmarta", "windowscodecs", "apphelp", "comres",  "clbcatq", "setupapi",  "oleacc"};

// The first call of the program, before any window, COM or common-controls
// call: DLLs loaded by name come from the system folder only (or, on a Windows
// 7 without SetDefaultDllDirectories, at least not from the current folder),
// and LoadSystemDlls.
void HardenDllSearch();

// Loads the DLLs above from the system folder; a missing one is skipped. Where
// the own folder still comes first in the search, this is what keeps a later
// load by name from finding a copy planted there.
void LoadSystemDlls();

// A function of a loaded DLL, looked up at run time; null when it or the DLL
// is missing. Function is its type, such as decltype(InitCommonControlsEx).
template <typename Function>
Function* FindFunction(HMODULE module, const char* name) {
    // GetProcAddress gives a function without arguments: cast through void*.
    return module ? reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace shell
