/*
 * Checks path parts against the names Windows allows, splits "/"-separated names into parts, and
 * builds keys for comparing names without case. CaseKey decodes UTF-8 to code points, raises each
 * with Upper and encodes the result back, so two names with the same key differ only in letters
 * Upper maps.
 */
#include "tools/pack/names.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace pack {

namespace {

// The code points of a UTF-8 text; empty when it is not valid UTF-8.
std::optional<std::u32string> Decode(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length; 0x80 to 0xC1, continuation bytes and overlong
        // two-byte leads, give 0 and reject the text.
        const std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 && byte < 0xF5 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
        if (length == 0 || i + length > text.size()) return std::nullopt;
        // For C3 A9 the length is 2, so the lead keeps 0xC3 & 0x1F = 0x03, and the continuation
        // makes 0x03 << 6 | 0x29 = 0xE9.
        char32_t c = length == 1 ? byte : byte & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            c = c << 6 | (next & 0x3F);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        // least[] rejects overlong forms such as E0 80 80, which decodes to 0, below 0x800;
        // surrogates and values past 0x10FFFF are rejected too.
        if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
        out += c;
        i += length;
    }
    return out;
}

void Encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Small letters to capitals, as Windows compares names.
char32_t Upper(char32_t c) {
    if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    if (c >= 0x100 && c <= 0x17F && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A: pairs, capital then small; the capital is on an even
        // code point, but from 0x139 to 0x148 and from 0x179 on it is on an odd one.
        const bool oddSmall = (c >= 0x139 && c <= 0x148) || c >= 0x179;
        // 0x101 is odd outside the shifted ranges, so it becomes 0x100; 0x13A is even inside 0x139
        // to 0x148, so it becomes 0x139; a capital comes back unchanged.
        return (c % 2 == 1) == !oddSmall ? c - 1 : c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;   // Greek
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;                  // Cyrillic
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    if (c >= 0x2170 && c <= 0x217F) return c - 0x10;                // Roman numerals
    if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;                // full-width Latin
    return c;
}

}  // namespace

NameProblem WindowsNameProblem(const std::string& part) {
    for (char c : part) {
        // Bytes are tested one at a time, so UTF-8 sequences, all at or above 0x80, pass.
        if (static_cast<unsigned char>(c) < 0x20) return {NameFault::NotAllowed, "has a control character, which Windows does not allow in names"};
        if (std::string("<>:\"|?*\\").find(c) != std::string::npos)
            return {NameFault::NotAllowed, std::string("has the character ") + c + ", which Windows does not allow in names"};
    }
    // An empty part has no problem here.
    if (!part.empty() && (part.back() == '.' || part.back() == ' '))
        return {NameFault::Trimmed, "ends in a dot or a space, which Windows drops"};
    return {};
}

std::vector<std::string> NameParts(const std::string& name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // A trailing "/" adds no empty part, so "a/b/" gives "a" and "b", while "a//b" gives "a", ""
    // and "b".
    while (start < name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        parts.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string CaseKey(const std::string& utf8) {
    const std::optional<std::u32string> decoded = Decode(utf8);
    // Text that is not valid UTF-8 is its own key, so such names compare byte for byte.
    if (!decoded) return utf8;
    std::string key;
    for (char32_t c : *decoded) Encode(Upper(c), key);
    return key;
}

bool IsNonAsciiUtf8(const std::string& text) {
    // True only for valid UTF-8 with at least one byte at or above 0x80; pure ASCII gives false.
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) &&
           Decode(text).has_value();
}

}  // namespace pack
