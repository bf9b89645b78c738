#pragma once
// The program keeps its texts in UTF-8; Windows takes and gives UTF-16. These
// two convert where the two meet, never through the system's code page.
#include <string>
#include <string_view>

namespace shell {

// UTF-8 text in UTF-16; a malformed sequence becomes U+FFFD.
std::wstring Utf16(std::string_view utf8);

// UTF-16 text in UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8(std::wstring_view utf16);

// True when two UTF-8 texts are equal but for case (lstrcmpiW).
bool EqualIgnoringCase(std::string_view a, std::string_view b);

}  // namespace shell
