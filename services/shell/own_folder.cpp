#include "services/shell/separator.h"
#include "services/shell/shell.h"
#include "services/shell/wide.h"

namespace shell {
namespace {
// Written once by FixOwnFolder before a second thread exists, then only read.
std::string ownFolder;
}  // namespace

std::string OwnPath() {
    wchar_t module[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    // A cut-off path would name some other file: better none at all.
    return length == 0 || length >= MAX_PATH ? std::string() : Utf8({module, length});
}

void FixOwnFolder() {
    const std::string path = OwnPath();
    const auto separator = LastSeparator(path);
    ownFolder = separator == std::string::npos ? std::string() : path.substr(0, separator);
}

std::string OwnFolder() {
    return ownFolder;
}

}  // namespace shell
