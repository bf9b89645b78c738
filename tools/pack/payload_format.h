#pragma once
// The fixed parts of what the tool writes, and the install folder it checks against.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "installer/product.h"

namespace pack {

// The installer's folder is at a drive's root: every install path is as long as under X:.
inline const std::string kInstallFolder = std::string("X:\\") + product::kInstallFolderName;

// Made by: Unix, format 3.0, as the high half of the external attributes is a Unix mode.
constexpr int kVersionMadeBy = 0x031E;

// General-purpose flag bit 11: the entry's name is UTF-8.
constexpr uint32_t kUtf8NameFlag = 1u << 11;

// Entries are read with 32-bit sizes.
constexpr uint64_t kLargestEntry = 0xFFFFFFFFull;

struct EntryHeader {
    uint32_t dosDate = 0;             // MS-DOS date (high half) and time, in UTC as the installer reads it
    uint32_t externalAttributes = 0;  // Unix mode and MS-DOS attributes
    std::vector<unsigned char> localExtra;
    std::vector<unsigned char> centralExtra;
};

// The header fields of one entry; nothing in them depends on the system or the owner.
EntryHeader MakeEntryHeader(bool folder, bool readOnly, int64_t modified, std::optional<int64_t> latest);

// Why a (UTF-8) name has no usable destination path of pathLength UTF-16
// units: it reaches outside the install folder, or the path is too long.
std::string UnusablePathText(const std::string& utf8Name, std::size_t pathLength);

}  // namespace pack
