#include <objidl.h>
#include <shlobj.h>

#include <memory>

#include "services/shell/com_ptr.h"
#include "services/shell/shell.h"
#include "services/shell/wide.h"

namespace shell {

namespace {

struct ItemListFree {
    void operator()(ITEMIDLIST* list) const { CoTaskMemFree(list); }
};

}  // namespace

std::string ShortcutTarget(const std::string& linkPath) {
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.Out())))
        return {};
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.Out()))) return {};
    const std::wstring name = Utf16(linkPath);
    if (name.size() >= MAX_PATH || FAILED(file->Load(name.c_str(), STGM_READ))) return {};
    wchar_t target[MAX_PATH] = L"";
    // The path as stored: the shell must not look for a moved target. The
    // item list names every folder in UTF-16; the link's path field may hold
    // the path in the ANSI code page alone (Wine writes no other), with "?"
    // for every character that code page lacks.
    PIDLIST_ABSOLUTE got = nullptr;
    if (link->GetIDList(&got) == S_OK) {
        const std::unique_ptr<ITEMIDLIST, ItemListFree> list(got);
        if (list && SHGetPathFromIDListW(list.get(), target)) return Utf8(target);
    }
    if (link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH) != S_OK) return {};
    return Utf8(target);
}

}  // namespace shell
