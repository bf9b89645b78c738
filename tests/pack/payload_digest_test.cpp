// The payload's digest, the SHA-256 of its chunks' SHA-256s: the tool's
// against digests made elsewhere, and the installer's (CryptoAPI, chunks on
// several threads) against the same, at chunk edges and unaligned offsets.
// A one-file installer installs only when the two agree.
#include <gtest/gtest.h>

#include <cstdio>

#include "services/shell/handle.h"
#include "services/unpack/payload_hash.h"
#include "services/unpack/payload_record.h"
#include "tests/unpack/fixtures.h"
#include "tools/pack/installer_file.h"

using namespace fixtures;

namespace {

// The installer's chunk size, so the ranges below fall on chunk edges of both digests.
constexpr uint64_t kChunk = unpack::kDigestChunk;

// Lowercase hex, two digits per byte, or "(none)", so a missing digest fails the comparison and
// shows in the message.
std::string Hex(const std::optional<std::array<uint8_t, 32>>& digest) {
    if (!digest) return "(none)";
    std::string text;
    for (uint8_t b : *digest) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        text += two;
    }
    return text;
}

// Three chunks and a bit, no two alike.
Bytes Pattern() {
    // 3 * kChunk + 100 bytes, so the whole file ends 100 bytes into a fourth, partial chunk.
    Bytes bytes(static_cast<std::size_t>(3 * kChunk + 100));
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 131 + i / 7919);
    return bytes;
}

// Opens the file read-only and passes its handle to the installer's digest; if opening fails, the
// expectation records it and the call still runs.
std::optional<std::array<uint8_t, 32>> InstallerDigest(const std::string& path, uint64_t offset, uint64_t length) {
    const UniqueFileHandle file(
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(file);
    return unpack::PayloadDigest(file.get(), offset, length);
}

TEST(PayloadDigest, InstallerAndToolAgreeWithDigestsMadeElsewhere) {
    struct Case {
        const char* what;
        uint64_t offset, length;
        const char* digest;  // hashlib's, chunk by chunk
    };
    // The cases cover a short range, one chunk from offset 512, a chunk plus one byte spilling
    // into a second chunk, offset 7 that leaves every chunk unaligned, and the whole file.
    const Case cases[] = {
        {"less than a chunk", 0, 3, "1bef5ee0609621bdaffdf40962c8a8144ea2546fa40cac2732ca18c9f767e25f"},
        {"one whole chunk", 512, kChunk, "c56d70f814bfcea41ed0742e6c222a2550b464bb6a16829f31dc0e278a989cfd"},
        {"a chunk and one byte", 512, kChunk + 1, "dae957628a5f311d18e7938575f7f607273e7dc53bca2e1c6bad9ae26d853240"},
        {"three chunks at an odd offset", 7, 3 * kChunk, "6b99f7b020cddb3315015626dd9f4b388c482e86e5065dfed871ebac349d3203"},
        {"the whole file", 0, 3 * kChunk + 100, "f30355e7bc23643d6b1e1f8e2cd677f18f52c19ee3dc1be2c5bd6c4f901925b7"},
    };
    Sandbox box;
    const std::string path = box / "payload.bin";
    WriteBytes(path, Pattern());
    // The tool reads by path and the installer by handle, and both must give each case's hex.
    for (const Case& c : cases) {
        EXPECT_EQ(c.digest, Hex(pack::PayloadDigest(path, c.offset, c.length))) << "the tool, " << c.what;
        EXPECT_EQ(c.digest, Hex(InstallerDigest(path, c.offset, c.length))) << "the installer, " << c.what;
    }
}

TEST(PayloadDigest, NoneForARangeTheFileDoesNotHold) {
    struct Case {
        const char* what;
        uint64_t offset, length;
    };
    // The file holds 3 * kChunk + 100 bytes: the first range ends one byte past that, the second
    // holds only 100 of its 2 * kChunk bytes, and the third starts past the end.
    const Case cases[] = {
        {"one byte past the end, in the last chunk", 0, 3 * kChunk + 101},
        {"the end in the first of several chunks", 3 * kChunk, 2 * kChunk},
        {"an offset past the end", 4 * kChunk, 10},
    };
    Sandbox box;
    const std::string path = box / "payload.bin";
    WriteBytes(path, Pattern());
    for (const Case& c : cases) {
        EXPECT_FALSE(pack::PayloadDigest(path, c.offset, c.length)) << "the tool, " << c.what;
        EXPECT_FALSE(InstallerDigest(path, c.offset, c.length)) << "the installer, " << c.what;
    }
}

}  // namespace
