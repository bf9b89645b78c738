#pragma once
// The unpacker's rules for stored names, destination paths and attributes,
// free of Windows calls: the payload tool checks archives with this same code
// on Linux as well as on Windows.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace unpack {

// True when byte starts a double-byte character of the ANSI code page in use.
using LeadByteTest = bool (*)(unsigned char byte);

// Code page 936, the one of the installer's users: lead bytes 0x81..0xFE.
bool IsLeadByte936(unsigned char byte);

// Windows' path limit, the terminating zero included.
constexpr std::size_t kMaxPath = 260;

// Length in bytes (1 or 2) of the character that starts at offset i of text.
std::size_t CharLength(const std::string& text, std::size_t i, LeadByteTest lead);

// True when the last character of text is a "\" (not the trail byte of a double-byte character).
bool EndsWithBackslash(const std::string& text, LeadByteTest lead);

// name uses "\" separators. False when it would reach outside the folder it is
// unpacked into: a leading "\", a ":", a zero byte, or a part that climbs up.
bool StaysInside(const std::string& name, LeadByteTest lead);

// name uses "\" separators. True when one of its parts is a name Windows keeps
// for a device (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, with or without an
// extension, in any case): a file opened under it is the device, so what is
// written there is lost.
bool NamesDevice(const std::string& name, LeadByteTest lead);

struct EntryPath {
    std::string path;     // destination + "\" + the name with "/" made "\"
    bool usable = false;  // false: outside the destination, a device, too long, or no ANSI form
};

// The destination path of a stored name already in the ANSI code page; an
// absent name (no ANSI form, or too long to read) gives an unusable path.
EntryPath JoinEntryPath(const std::string& destination, const std::optional<std::string>& ansiName,
                        LeadByteTest lead);

// The quick test before an archive is opened, on its first 32 bytes: a local
// file header whose bytes 24..27 (signed) are at least 1.
constexpr std::size_t kArchiveHeadSize = 32;
bool IsArchiveHead(const unsigned char* head);

// Windows file attributes.
constexpr uint32_t kAttributeReadOnly = 0x1;
constexpr uint32_t kAttributeHidden = 0x2;
constexpr uint32_t kAttributeSystem = 0x4;
constexpr uint32_t kAttributeDirectory = 0x10;
constexpr uint32_t kAttributeArchive = 0x20;
constexpr uint32_t kAttributeNormal = 0x80;

// Windows attributes from the external attributes (MS-DOS low half, Unix mode high half).
uint32_t DeriveAttributes(uint32_t external);

}  // namespace unpack
