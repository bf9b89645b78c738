#pragma once
// The PE checksum of a file the tool writes, which signing tools and the
// loader of a driver check (Windows does not for a program, but a file that
// says its checksum should say the right one).
#include <cstddef>
#include <cstdint>

namespace pack {

// The PE checksum: 16-bit words summed with end-around carry, then the file's
// length added. Fed in pieces of any length.
class PeChecksum {
public:
    void Add(const uint8_t* data, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i, ++count_) {
            sum_ += (count_ & 1) ? uint32_t{data[i]} << 8 : data[i];
            if (count_ & 1) sum_ = (sum_ & 0xFFFF) + (sum_ >> 16);
        }
    }
    uint32_t Finish() const {
        uint64_t sum = (sum_ & 0xFFFF) + (sum_ >> 16);
        sum = (sum & 0xFFFF) + (sum >> 16);
        return static_cast<uint32_t>(sum + count_);
    }

private:
    uint64_t sum_ = 0;
    uint64_t count_ = 0;
};

}  // namespace pack
