#pragma once
// ZIP archives made for the tests, and the places of their records: free of
// Windows calls, so that the payload reader's seed corpus is made from them too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<unsigned char>;

constexpr uint32_t kFolder = 0x10;           // MS-DOS folder attribute
constexpr uint32_t kUnixFile = 0x81A40000u;  // regular file, rw-r--r--
constexpr uint16_t kUtf8Flag = 1u << 11;
// 2021-06-15 10:20:30 in MS-DOS form (date in the high half).
constexpr uint32_t kDosTime = (41u << 25 | 6u << 21 | 15u << 16) | (10u << 11 | 20u << 5 | 15u);

struct Entry {
    std::string name;
    std::string data;
    uint32_t external = kUnixFile;
    bool deflate = true;
    Bytes localExtra;
    uint16_t flags = 0;
    bool nameAsGiven = false;  // stored byte for byte, also without kUtf8Flag
    uint32_t dosTime = kDosTime;
};

inline Entry Folder(const std::string& name) {
    Entry e;
    e.name = name;
    e.external = kFolder;
    e.deflate = false;
    return e;
}
inline Entry File(const std::string& name, const std::string& data) {
    Entry e;
    e.name = name;
    e.data = data;
    return e;
}

// Writes a ZIP archive with minizip's zip interface. Names are UTF-8; an
// entry without kUtf8Flag or nameAsGiven has its name stored in code page 936.
void WriteZip(const std::string& path, const std::vector<Entry>& entries);

// The places of an archive's records, read from its end-of-central-directory
// record (no archive comment).
struct Layout {
    std::size_t end = 0;
    std::vector<std::size_t> central;
    std::vector<std::size_t> local;
};
Layout ReadLayout(const Bytes& zip);

void Put16(Bytes& bytes, std::size_t at, uint16_t value);
void Put32(Bytes& bytes, std::size_t at, uint32_t value);
uint32_t Get32(const Bytes& bytes, std::size_t at);
uint16_t Get16(const Bytes& bytes, std::size_t at);

// An "UT" extended-timestamp sub-field: flags, then the given Unix times.
Bytes ExtendedTimestamp(uint8_t flags, const std::vector<int32_t>& times);

}  // namespace fixtures
