#pragma once
#include <string>

namespace shell {

// Position of the last backslash of a UTF-8 path, or npos. No byte of a
// multibyte UTF-8 character is 0x5C, so the last such byte is the separator.
std::string::size_type LastSeparator(const std::string& path);

}  // namespace shell
