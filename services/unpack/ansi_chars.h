#pragma once
// Paths are ANSI texts in a double-byte code page (936): a lead byte and the
// byte after it are one character, so a trail byte 0x5C is never a "\".
#include <windows.h>
#include <cstddef>
#include <string>

#include "services/unpack/name_rules.h"

namespace unpack {

// The lead bytes of the system's ANSI code page.
inline bool SystemLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

// Length in bytes (1 or 2) of the character that starts at offset i of text.
inline std::size_t CharLength(const std::string& text, std::size_t i) { return CharLength(text, i, SystemLeadByte); }

// True when the last character of text is a "\" (not the trail byte of a double-byte character).
inline bool EndsWithBackslash(const std::string& text) { return EndsWithBackslash(text, SystemLeadByte); }

}  // namespace unpack
