/*
 * Turns a path text read from elsewhere into a path relative to folder, joined by the unpacker's
 * entry path rules.
 */
#include "installer/engine/read_path.h"

#include "services/unpack/ansi_chars.h"

namespace installer {

std::optional<std::string> PathReadFromFolder(const std::string& folder, const std::string& text) {
    if (text.empty()) return std::nullopt;
    const unpack::EntryPath joined = unpack::JoinEntryPath(folder, text, unpack::SystemLeadByte);
    const std::size_t start = folder.size() + (unpack::EndsWithBackslash(folder) ? 0 : 1);
    std::string relative = joined.path.substr(start);
    // Refuses joins the rules reject and paths ending in a backslash.
    if (!joined.usable || unpack::EndsWithBackslash(relative)) return std::nullopt;
    return relative;
}

}  // namespace installer
