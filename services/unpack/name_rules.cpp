#include "services/unpack/name_rules.h"

#include <algorithm>

namespace unpack {

namespace {

// A part made of dots and spaces with two dots or more: Windows trims trailing
// dots and spaces, so ".. " or "..." would climb like "..".
bool ClimbsUp(const std::string& part) {
    std::size_t dots = 0;
    for (char c : part) {
        if (c == '.') ++dots;
        else if (c != ' ') return false;
    }
    return dots >= 2;
}

bool IsDeviceName(const std::string& part) {
    // The part before the first dot, without trailing spaces, is what Windows looks at.
    std::string base = part.substr(0, part.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    std::transform(base.begin(), base.end(), base.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 0x20 : c; });
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
    return base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) && base[3] >= '1' && base[3] <= '9';
}

// True when test holds for a part of name, which uses "\" separators.
template <typename Test>
bool AnyPart(const std::string& name, Test test) {
    std::size_t partStart = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '\\') continue;
        if (test(name.substr(partStart, i - partStart))) return true;
        partStart = i + 1;
    }
    return test(name.substr(partStart));
}

}  // namespace

// A leading "\" (root or UNC), a ":" (drive or stream) or a ".." part would
// take the path outside the destination; a zero byte would cut it short where
// the checks cannot see.
bool StaysInside(const std::string& name) {
    if (name.empty()) return true;
    if (name[0] == '\\' || name.find(':') != std::string::npos || name.find('\0') != std::string::npos) return false;
    return !AnyPart(name, ClimbsUp);
}

bool NamesDevice(const std::string& name) { return AnyPart(name, IsDeviceName); }

std::size_t Utf16Length(const std::string& utf8) {
    std::size_t units = 0;
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) ++units;  // a character starts here
        if (byte >= 0xF0) ++units;           // past U+FFFF: a surrogate pair
    }
    return units;
}

bool IsValidUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        uint32_t value = 0, least = 0;
        if (lead < 0x80) length = 1, value = lead;
        else if ((lead & 0xE0) == 0xC0) length = 2, value = lead & 0x1Fu, least = 0x80;
        else if ((lead & 0xF0) == 0xE0) length = 3, value = lead & 0x0Fu, least = 0x800;
        else if ((lead & 0xF8) == 0xF0) length = 4, value = lead & 0x07u, least = 0x10000;
        else return false;
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            value = value << 6 | (next & 0x3Fu);
        }
        if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

EntryPath JoinEntryPath(const std::string& destination, const std::optional<std::string>& name) {
    EntryPath result;
    result.path = destination;
    if (result.path.empty() || result.path.back() != '\\') result.path += '\\';
    if (!name) return result;
    std::string joined = *name;
    for (char& c : joined)
        if (c == '/') c = '\\';
    result.path += joined;
    result.usable = StaysInside(joined) && !NamesDevice(joined) && Utf16Length(result.path) < kMaxPath;
    return result;
}

bool IsArchiveHead(const unsigned char* head) {
    const bool signature = head[0] == 0x50 && head[1] == 0x4B && head[2] == 0x03 && head[3] == 0x04;
    const int32_t word = static_cast<int32_t>(static_cast<uint32_t>(head[24]) | static_cast<uint32_t>(head[25]) << 8 |
                                              static_cast<uint32_t>(head[26]) << 16 |
                                              static_cast<uint32_t>(head[27]) << 24);
    return signature && word >= 1;
}

uint32_t DeriveAttributes(uint32_t external) {
    uint32_t attributes = kAttributeNormal;
    if (external & (1u << 4 | 1u << 30)) attributes = kAttributeNormal | kAttributeDirectory;
    if (external & (1u << 5)) attributes |= kAttributeArchive;
    if (external & (1u << 1)) attributes |= kAttributeHidden;
    if (!(external & (1u << 23)) || (external & 1u)) attributes |= kAttributeReadOnly;
    if (external & (1u << 2)) attributes |= kAttributeSystem;
    return attributes;
}

}  // namespace unpack
