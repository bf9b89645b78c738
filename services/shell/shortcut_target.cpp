#include <objidl.h>
#include <shlobj.h>

#include "services/shell/com_ptr.h"
#include "services/shell/shell.h"

namespace shell {

std::string ShortcutTarget(const std::string& linkPath) {
    ComPtr<IShellLinkA> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.Out())))
        return {};
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.Out()))) return {};
    wchar_t wideName[MAX_PATH] = L"";
    if (linkPath.size() >= MAX_PATH ||
        MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, wideName, MAX_PATH) == 0 ||
        FAILED(file->Load(wideName, STGM_READ)))
        return {};
    char target[MAX_PATH] = "";
    // The path as stored: the shell must not look for a moved target.
    if (link->GetPath(target, sizeof target, nullptr, SLGP_RAWPATH) != S_OK) return {};
    return target;
}

}  // namespace shell
