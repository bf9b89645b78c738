#pragma once
// The payload's digest by the system's own CryptoAPI (advapi32): no hash code
// of ours in the installer.
#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>

namespace unpack {

// The digest (see kDigestChunk) of bytes [offset, offset + length) of an open
// file, its chunks hashed on up to as many threads as there are processors;
// empty when a read fails, the file ends first, or the system has no SHA-256.
std::optional<std::array<uint8_t, 32>> PayloadDigest(HANDLE file, uint64_t offset, uint64_t length);

}  // namespace unpack
