#include <objidl.h>
#include <shlobj.h>

#include "services/shell/com_ptr.h"
#include "services/shell/shell.h"
#include "services/shell/wide.h"

namespace shell {

std::string ShortcutTarget(const std::string& linkPath) {
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.Out())))
        return {};
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.Out()))) return {};
    const std::wstring name = Utf16(linkPath);
    if (name.size() >= MAX_PATH || FAILED(file->Load(name.c_str(), STGM_READ))) return {};
    wchar_t target[MAX_PATH] = L"";
    // The path as stored: the shell must not look for a moved target.
    if (link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH) != S_OK) return {};
    return Utf8(target);
}

}  // namespace shell
