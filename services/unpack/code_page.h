#pragma once
// Texts between UTF-8 and an ANSI code page, without look-alike stand-ins.
#include <optional>
#include <string>

namespace unpack {

// The code page of the installer's users.
constexpr unsigned kCodePage936 = 936;

// utf8 in codePage; empty when it is not valid UTF-8 or has a character the
// code page cannot hold. On Windows codePage may be CP_ACP; elsewhere only 936 is known.
std::optional<std::string> Utf8ToCodePage(const std::string& utf8, unsigned codePage);

// text of codePage in UTF-8; empty when it is not valid in that code page.
std::optional<std::string> CodePageToUtf8(const std::string& text, unsigned codePage);

}  // namespace unpack
