/*
 * Serves an archive's bytes from a caller's memory block, keeping only the pointer and the size.
 */
#include <algorithm>
#include <cstring>

#include "services/unpack/archive_source.h"

namespace unpack {

namespace {

class BytesSource final : public ArchiveSource {
public:
    BytesSource(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    uint64_t Size() const override { return size_; }

    bool ReadAt(uint64_t offset, unsigned char* to, std::size_t length, std::size_t& read) override {
        // Reads are clipped to the block: with size 10, offset 8 and length 5 give 2 bytes; an
        // offset of 10 or more gives 0 and still succeeds.
        read = offset < size_ ? std::min<std::size_t>(length, size_ - static_cast<std::size_t>(offset)) : 0;
        if (read) std::memcpy(to, bytes_ + offset, read);
        return true;
    }

private:
    const unsigned char* bytes_;
    std::size_t size_;
};

}  // namespace

std::unique_ptr<ArchiveSource> MemorySource(const unsigned char* bytes, std::size_t size) {
    return std::make_unique<BytesSource>(bytes, size);
}

}  // namespace unpack
