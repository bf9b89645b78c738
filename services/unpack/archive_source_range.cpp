/*
 * Narrows another source to a stretch of it, so that offsets start at the stretch's first byte and
 * reads stop at its end.
 */
#include <algorithm>

#include "services/unpack/archive_source.h"

namespace unpack {

namespace {

class Range final : public ArchiveSource {
public:
    Range(std::unique_ptr<ArchiveSource> whole, uint64_t offset, uint64_t length)
        : whole_(std::move(whole)), offset_(offset), length_(length) {}

    uint64_t Size() const override { return length_; }

    // Never past the range's end: a payload carried in a file ends inside it.
    bool ReadAt(uint64_t offset, unsigned char* to, std::size_t length, std::size_t& read) override {
        read = 0;
        // An offset at or past the range's end reads nothing and still succeeds, as a file's end
        // does.
        if (offset >= length_) return true;
        // Example: with offset_ 100 and length_ 50, a read of 20 at 40 becomes 10 bytes at 140 of
        // the whole.
        return whole_->ReadAt(offset_ + offset, to, static_cast<std::size_t>(std::min<uint64_t>(length, length_ - offset)),
                              read);
    }

private:
    std::unique_ptr<ArchiveSource> whole_;
    uint64_t offset_;
    uint64_t length_;
};

}  // namespace

std::unique_ptr<ArchiveSource> RangeSource(std::unique_ptr<ArchiveSource> whole, uint64_t offset, uint64_t length) {
    if (!whole) return nullptr;
    return std::make_unique<Range>(std::move(whole), offset, length);
}

}  // namespace unpack
