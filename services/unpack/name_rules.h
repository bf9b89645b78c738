#pragma once
// The unpacker's rules for stored names, destination paths and attributes,
// free of Windows calls: the payload tool checks archives with this same code
// on Linux as well as on Windows.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace unpack {

// Windows' path limit, the terminating zero included.
constexpr std::size_t kMaxPath = 260;

// Names and paths below are UTF-8: no byte of a multibyte character is below
// 0x80, so a "\", "/" or ":" byte is always that character.

// name uses "\" separators. False when it would reach outside the folder it is
// unpacked into: a leading "\", a ":", a zero byte, or a part that climbs up.
bool StaysInside(const std::string& name);

// name uses "\" separators. True when one of its parts is a name Windows keeps
// for a device (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, with or without an
// extension, in any case): a file opened under it is the device, so what is
// written there is lost.
bool NamesDevice(const std::string& name);

// The length of UTF-8 text in UTF-16 units, the unit of Windows' path limit.
std::size_t Utf16Length(const std::string& utf8);

// True when text is well-formed UTF-8 (no overlong forms, surrogates or
// values past U+10FFFF).
bool IsValidUtf8(const std::string& text);

struct EntryPath {
    std::string path;     // destination + "\" + the name with "/" made "\"
    bool usable = false;  // false: outside the destination, a device, too long, or a name that does not decode
};

// The destination path of a decoded (UTF-8) stored name; an absent name (one
// that does not decode, or too long to read) gives an unusable path. The path
// must stay below kMaxPath UTF-16 units with its terminator.
EntryPath JoinEntryPath(const std::string& destination, const std::optional<std::string>& name);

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
