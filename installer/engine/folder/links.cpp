/*
 * Tells whether a path is a link by asking for its attributes by path, and walks a relative path
 * part by part from one folder, remembering the parts found plain.
 */
#include "installer/engine/folder/links.h"

#include <windows.h>

#include "services/shell/wide.h"

namespace installer {

bool IsLink(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(shell::Utf16(path).c_str());
    // A path whose attributes cannot be read, including one that does not exist, counts as not a
    // link.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::string LinkCheck::FirstLink(const std::string& relative, bool withLast) {
    const auto link = [this](const std::string& part) {
        if (plain_.count(part)) return false;
        if (IsLink(folder_ + "\\" + part)) return true;
        plain_.insert(part);
        return false;
    };
    for (std::size_t i = 0; i < relative.size(); ++i)  // no byte of a UTF-8 character is a "\"
        if (relative[i] == '\\' && link(relative.substr(0, i))) return folder_ + "\\" + relative.substr(0, i);
    // The whole path is checked only when withLast is set; an empty relative path gives an empty
    // result.
    return withLast && !relative.empty() && link(relative) ? folder_ + "\\" + relative : std::string();
}

std::string LinkOnPath(const std::string& folder, const std::string& relative) {
    return LinkCheck(folder).FirstLink(relative, true);
}

}  // namespace installer
