#include "installer/engine/bookkeeping/bookkeeping_text.h"
#include "services/shell/wide.h"
#include "services/unpack/code_page.h"

#include <windows.h>

namespace installer {

std::string PathKey(const std::string& path) {
    std::wstring wide = shell::Utf16(path);
    if (!wide.empty()) (void)CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return shell::Utf8(wide);
}

std::string_view FirstLine(std::string_view text) {
    std::string_view line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

std::optional<std::string> Cp936LinesInUtf8(const std::string& text) {
    const std::size_t end = text.find('\n');
    if (end == std::string::npos) return text;
    // A last line cut off (perhaps inside a character) stays cut off, as "?":
    // the readers judge it as such.
    const std::size_t whole = text.rfind('\n') + 1;
    const std::optional<std::string> utf8 = unpack::CodePage936ToUtf8(text.substr(end, whole - end));
    if (!utf8) return std::nullopt;
    return text.substr(0, end) + *utf8 + (whole < text.size() ? "?" : "");
}

}  // namespace installer
