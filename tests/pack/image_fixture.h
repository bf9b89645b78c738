#pragma once
// A small PE image with a payload record section, for the record's tests and
// the fuzzers' seeds.
#include <cstdint>
#include <cstring>
#include <vector>

#include "services/unpack/payload_record.h"

namespace fixtures {

// A small PE32+ file: headers in 0x200 bytes, .text at file 0x200 (image
// 0x1000), the record section at file 0x400 (image 0x2000), 0x200 each.
struct Image {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(0x600);
    uint32_t pe = 0x80;

    Image() {
        bytes[0] = 'M', bytes[1] = 'Z';
        Put(0x3C, pe, 4);
        std::memcpy(&bytes[pe], "PE\0\0", 4);
        Put(pe + 6, 2, 2);           // sections
        Put(pe + 20, 240, 2);        // optional header size
        Put(pe + 24, 0x20B, 2);      // PE32+
        Put(pe + 24 + 36, 0x200, 4); // file alignment
        Put(pe + 24 + 60, 0x200, 4); // size of headers
        Put(pe + 24 + 108, 16, 4);   // directories
        Section(0, ".text\0\0\0", 0x1000, 0x200);
        Section(1, ".tolvpay", 0x2000, 0x400);
        const auto record = unpack::EncodePayloadRecord(unpack::PayloadRecord{});
        std::copy(record.begin(), record.end(), bytes.begin() + 0x400);
    }
    void Put(std::size_t at, uint64_t value, int size) {
        for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    void Section(int i, const char* name, uint32_t virtualAt, uint32_t rawAt) {
        const std::size_t at = pe + 24 + 240 + 40 * i;
        std::memcpy(&bytes[at], name, 8);
        Put(at + 8, 0x200, 4);
        Put(at + 12, virtualAt, 4);
        Put(at + 16, 0x200, 4);
        Put(at + 20, rawAt, 4);
    }
    void Sign(uint32_t at, uint32_t size) {
        Put(pe + 24 + 112 + 8 * 4, at, 4);
        Put(pe + 24 + 112 + 8 * 4 + 4, size, 4);
    }
};

}  // namespace fixtures
