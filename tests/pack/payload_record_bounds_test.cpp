// PE headers that end before the fields the layout reads: the bytes are put
// right before a page that cannot be read, so that any read past them stops
// the test instead of going unseen.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "services/unpack/payload_record.h"
#include "tests/pack/image_fixture.h"

namespace {

// bytes at the end of a readable page, an unreadable one after them.
class GuardedBytes {
public:
    explicit GuardedBytes(const std::vector<uint8_t>& bytes) : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
        length_ = (bytes.size() / page_ + 2) * page_;
        void* map = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) throw std::runtime_error("mmap");
        base_ = static_cast<uint8_t*>(map);
        if (mprotect(base_ + length_ - page_, page_, PROT_NONE) != 0) throw std::runtime_error("mprotect");
        data_ = base_ + length_ - page_ - bytes.size();
        std::memcpy(data_, bytes.data(), bytes.size());
    }
    ~GuardedBytes() { (void)munmap(base_, length_); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    const uint8_t* data() const { return data_; }

private:
    std::size_t page_;
    std::size_t length_ = 0;
    uint8_t* base_ = nullptr;
    uint8_t* data_ = nullptr;
};

TEST(ImageLayoutBounds, OptionalHeaderShorterThanItsFields) {
    struct Case {
        const char* what;
        uint16_t magic;
        uint16_t optionalSize;
        std::size_t end;  // bytes given, counted from the optional header's start
    };
    // The first is the fuzzer's finding: a PE32+ optional header of 13 bytes,
    // the bytes ending inside where its directory count would be.
    const Case cases[] = {
        {"PE32+, 13 bytes, cut inside the directory count", 0x20B, 13, 111},
        {"PE32, 2 bytes, cut inside the directory count", 0x10B, 2, 95},
        {"PE32+, 2 bytes, cut before the file alignment", 0x20B, 2, 38},
        {"PE32, 95 bytes, cut right after the header", 0x10B, 95, 95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::Image image;
        image.Put(image.pe + 6, 0, 2);  // no sections: only the optional header counts
        image.Put(image.pe + 20, c.optionalSize, 2);
        image.Put(image.pe + 24, c.magic, 2);
        image.bytes.resize(image.pe + 24 + c.end);
        const GuardedBytes bytes(image.bytes);
        for (const unpack::ImageForm form : {unpack::ImageForm::File, unpack::ImageForm::Mapped})
            EXPECT_FALSE(unpack::ReadImageLayout(bytes.data(), image.bytes.size(), form));
    }
}

}  // namespace
