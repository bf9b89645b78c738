/*
 * Joins a text read back from the folder under the payload's name rules and returns only the part
 * below the folder.
 */
#include "installer/engine/bookkeeping/read_path.h"

#include "services/unpack/name_rules.h"

namespace installer {

std::optional<std::string> PathReadFromFolder(const std::string& folder, const std::string& text) {
    if (text.empty() || !unpack::IsValidUtf8(text)) return std::nullopt;
    const unpack::EntryPath joined = unpack::JoinEntryPath(folder, text);
    // Skips the folder and the separator after it unless folder already ends in one: "C:\App" cuts
    // 7 characters, "C:\" cuts 3.
    const std::size_t start = folder.size() + (!folder.empty() && folder.back() == '\\' ? 0 : 1);
    std::string relative = joined.path.substr(start);
    if (!joined.usable || relative.back() == '\\') return std::nullopt;
    return relative;
}

}  // namespace installer
