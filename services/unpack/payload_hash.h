#pragma once
// SHA-256 by the system's own CryptoAPI (advapi32): no hash code of ours in
// the installer.
#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>

namespace unpack {

// The SHA-256 of bytes [offset, offset + length) of an open file; empty when
// a read fails, the file ends first, or the system has no SHA-256.
std::optional<std::array<uint8_t, 32>> HashFileRange(HANDLE file, uint64_t offset, uint64_t length);

}  // namespace unpack
