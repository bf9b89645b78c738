#include <objidl.h>
#include <shlobj.h>

#include "services/shell/com_ptr.h"
#include "services/shell/separator.h"
#include "services/shell/shell.h"
#include "services/shell/wide.h"

namespace shell {
namespace {

// ".lnk" goes on only when the last part of the path has no "." of its own;
// a "." in a folder's name does not count.
std::string ShortcutFileName(const std::string& linkPath) {
    const auto separator = LastSeparator(linkPath);
    const auto lastPart = separator == std::string::npos ? 0 : separator + 1;
    if (linkPath.find('.', lastPart) != std::string::npos) return linkPath;
    return linkPath + ".lnk";
}

}  // namespace

bool CreateShortcut(const std::string& linkPath, const std::string& target,
                    const std::optional<std::string>& description,
                    const std::optional<std::string>& arguments,
                    const std::optional<std::string>& workingFolder) {
    const std::wstring fileName = Utf16(ShortcutFileName(linkPath));
    // The file name must fit MAX_PATH with its terminator; a shorter,
    // different name is never written instead.
    if (fileName.size() >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    // COM's calls leave no error of their own: the failure's HRESULT is handed on as one.
    const auto failed = [](HRESULT result) {
        if (SUCCEEDED(result)) return false;
        SetLastError(static_cast<DWORD>(result));
        return true;
    };

    // Declared before the file interface, so released after it.
    ComPtr<IShellLinkW> link;
    if (failed(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.Out())))
        return false;
    ComPtr<IPersistFile> file;
    if (failed(link->QueryInterface(IID_IPersistFile, file.Out()))) return false;

    (void)link->SetPath(Utf16(target).c_str());
    (void)link->SetShowCmd(SW_SHOW);
    if (description) (void)link->SetDescription(Utf16(*description).c_str());
    if (arguments) (void)link->SetArguments(Utf16(*arguments).c_str());
    if (workingFolder) (void)link->SetWorkingDirectory(Utf16(*workingFolder).c_str());
    return !failed(file->Save(fileName.c_str(), TRUE));
}

}  // namespace shell
