#pragma once
// SHA-256 for the payload tool, which also runs on Linux, where no system
// hash is at hand without a new library. The installer uses the system's.
#include <array>
#include <cstddef>
#include <cstdint>

namespace pack {

class Sha256 {
public:
    Sha256();
    void Add(const uint8_t* data, std::size_t length);
    std::array<uint8_t, 32> Finish();

private:
    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> block_{};
    std::size_t used_ = 0;
    uint64_t bytes_ = 0;
    void Compress(const uint8_t* block);
};

}  // namespace pack
