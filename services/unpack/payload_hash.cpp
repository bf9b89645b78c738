#include "services/unpack/payload_hash.h"

#include <wincrypt.h>

#include <algorithm>
#include <vector>

namespace unpack {

namespace {

struct Provider {
    HCRYPTPROV value = 0;
    ~Provider() {
        if (value) (void)CryptReleaseContext(value, 0);
    }
};

struct Hash {
    HCRYPTHASH value = 0;
    ~Hash() {
        if (value) (void)CryptDestroyHash(value);
    }
};

// Large reads: the whole payload goes through here once before unpacking.
constexpr DWORD kChunk = 1 << 20;

}  // namespace

std::optional<std::array<uint8_t, 32>> HashFileRange(HANDLE file, uint64_t offset, uint64_t length) {
    Provider provider;
    Hash hash;
    if (!CryptAcquireContextA(&provider.value, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) ||
        !CryptCreateHash(provider.value, CALG_SHA_256, 0, 0, &hash.value))
        return std::nullopt;
    std::vector<BYTE> buffer(static_cast<std::size_t>(std::min<uint64_t>(length, kChunk)));
    while (length) {
        const DWORD want = static_cast<DWORD>(std::min<uint64_t>(length, kChunk));
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD read = 0;
        if (!ReadFile(file, buffer.data(), want, &read, &at) || read != want) return std::nullopt;
        if (!CryptHashData(hash.value, buffer.data(), read, 0)) return std::nullopt;
        offset += read;
        length -= read;
    }
    std::array<uint8_t, 32> digest{};
    DWORD size = static_cast<DWORD>(digest.size());
    if (!CryptGetHashParam(hash.value, HP_HASHVAL, digest.data(), &size, 0) || size != digest.size()) return std::nullopt;
    return digest;
}

}  // namespace unpack
