#include "services/unpack/payload_hash.h"

#include <wincrypt.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "services/shell/handle.h"
#include "services/shell/shell.h"
#include "services/unpack/payload_record.h"

namespace unpack {

namespace {

using Digest = std::array<uint8_t, 32>;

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

bool Sha256(HCRYPTPROV provider, const BYTE* data, DWORD size, Digest& digest) {
    Hash hash;
    DWORD digestSize = static_cast<DWORD>(digest.size());
    return CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash.value) && CryptHashData(hash.value, data, size, 0) &&
           CryptGetHashParam(hash.value, HP_HASHVAL, digest.data(), &digestSize, 0) && digestSize == digest.size();
}

// More threads than this would only wait for the disk.
constexpr DWORD kMostThreads = 4;

// The chunks of one payload, handed out one at a time to the threads that hash them.
struct Chunks {
    HANDLE file;
    uint64_t offset;
    uint64_t length;
    std::vector<Digest> digests;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
};

// Hashes the next chunk not yet taken until none is left or one fails. Each
// thread has its own provider: a hash object is not shared between threads.
DWORD WINAPI HashChunks(void* parameter) {
    Chunks& chunks = *static_cast<Chunks*>(parameter);
    Provider provider;
    if (!CryptAcquireContextW(&provider.value, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) {
        chunks.failed = true;
        return 0;
    }
    std::vector<BYTE> buffer(static_cast<std::size_t>(std::min(chunks.length, kDigestChunk)));
    for (std::size_t i; !chunks.failed && (i = chunks.next++) < chunks.digests.size();) {
        const uint64_t at = chunks.offset + i * kDigestChunk;
        const DWORD want = static_cast<DWORD>(std::min(kDigestChunk, chunks.length - i * kDigestChunk));
        OVERLAPPED place{};
        place.Offset = static_cast<DWORD>(at);
        place.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD read = 0;
        if (!ReadFile(chunks.file, buffer.data(), want, &read, &place) || read != want ||
            !Sha256(provider.value, buffer.data(), read, chunks.digests[i]))
            chunks.failed = true;
    }
    return 0;
}

}  // namespace

std::optional<Digest> PayloadDigest(HANDLE file, uint64_t offset, uint64_t length) {
    const auto count = static_cast<std::size_t>((length + kDigestChunk - 1) / kDigestChunk);
    Chunks chunks{file, offset, length, std::vector<Digest>(count), {}, {}};
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const std::size_t threads = std::min<std::size_t>({system.dwNumberOfProcessors, kMostThreads, count});
    // The calling thread hashes too; a helper that cannot start leaves it more to do.
    if (!shell::RunOnThreads(HashChunks, &chunks, threads) || chunks.failed) return std::nullopt;

    Provider provider;
    Digest digest{};
    if (!CryptAcquireContextW(&provider.value, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) ||
        !Sha256(provider.value, reinterpret_cast<const BYTE*>(chunks.digests.data()),
                static_cast<DWORD>(chunks.digests.size() * sizeof(Digest)), digest))
        return std::nullopt;
    return digest;
}

}  // namespace unpack
