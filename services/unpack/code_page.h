#pragma once
// Texts between UTF-8, the program's own form, and code page 936, the form of
// unflagged names in payloads and of the log, without look-alike stand-ins.
#include <optional>
#include <string>

namespace unpack {

constexpr unsigned kCodePage936 = 936;

// utf8 in code page 936; empty when it is not valid UTF-8 or has a character
// the code page cannot hold.
std::optional<std::string> Utf8ToCodePage936(const std::string& utf8);

// text of code page 936 in UTF-8; empty when it is not valid in that code page.
std::optional<std::string> CodePage936ToUtf8(const std::string& text);

// A stored entry name in UTF-8: taken as it is when the entry is flagged
// UTF-8 (general-purpose bit 11), else read as code page 936; empty when it
// does not decode.
std::optional<std::string> DecodeEntryName(const std::string& stored, bool utf8);

}  // namespace unpack
