/*
 * Decodes a stored entry name to UTF-8: a flagged name only passes a validity check, any other is
 * converted from code page 936.
 */
#include "services/unpack/code_page.h"
#include "services/unpack/name_rules.h"

namespace unpack {

std::optional<std::string> DecodeEntryName(const std::string& stored, bool utf8) {
    if (utf8) return IsValidUtf8(stored) ? std::optional<std::string>(stored) : std::nullopt;
    return CodePage936ToUtf8(stored);
}

}  // namespace unpack
