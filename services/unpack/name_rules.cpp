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
bool AnyPart(const std::string& name, LeadByteTest lead, Test test) {
    std::size_t partStart = 0;
    for (std::size_t i = 0; i < name.size(); i += CharLength(name, i, lead)) {
        if (name[i] != '\\') continue;
        if (test(name.substr(partStart, i - partStart))) return true;
        partStart = i + 1;
    }
    return test(name.substr(partStart));
}

}  // namespace

bool IsLeadByte936(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

std::size_t CharLength(const std::string& text, std::size_t i, LeadByteTest lead) {
    return lead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

bool EndsWithBackslash(const std::string& text, LeadByteTest lead) {
    std::size_t last = std::string::npos;
    for (std::size_t i = 0; i < text.size(); i += CharLength(text, i, lead)) last = i;
    return last != std::string::npos && text[last] == '\\' && last + 1 == text.size();
}

// A leading "\" (root or UNC), a ":" (drive or stream) or a ".." part would
// take the path outside the destination; a zero byte would cut it short where
// the checks cannot see.
bool StaysInside(const std::string& name, LeadByteTest lead) {
    if (name.empty()) return true;
    if (name[0] == '\\' || name.find(':') != std::string::npos || name.find('\0') != std::string::npos) return false;
    return !AnyPart(name, lead, ClimbsUp);
}

bool NamesDevice(const std::string& name, LeadByteTest lead) { return AnyPart(name, lead, IsDeviceName); }

EntryPath JoinEntryPath(const std::string& destination, const std::optional<std::string>& ansiName,
                        LeadByteTest lead) {
    EntryPath result;
    result.path = destination;
    if (!EndsWithBackslash(destination, lead)) result.path += '\\';
    if (!ansiName) return result;
    std::string name = *ansiName;
    // The one bytewise step: "/" is never the trail byte of a double-byte character.
    for (char& c : name)
        if (c == '/') c = '\\';
    result.path += name;
    result.usable = StaysInside(name, lead) && !NamesDevice(name, lead) && result.path.size() < kMaxPath;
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
