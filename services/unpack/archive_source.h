#pragma once
// Where the archive's bytes come from: the payload file, or bytes in memory.
// The reading above it (the windows, minizip's calls) is the same for both.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace unpack {

class ArchiveSource {
public:
    virtual ~ArchiveSource() = default;
    virtual uint64_t Size() const = 0;
    // Reads up to length bytes at offset into to and sets read (0 at or past
    // the end); false when the read fails.
    virtual bool ReadAt(uint64_t offset, unsigned char* to, std::size_t length, std::size_t& read) = 0;
};

// The file at path opened for reading, others may read it too; empty when it
// cannot be opened or its size cannot be told. Windows: CreateFileW
// (GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL).
std::unique_ptr<ArchiveSource> OpenSourceFile(const std::string& path);

// Bytes [offset, offset + length) of whole, read as if they were all of it:
// positions are relative to offset, and nothing past the range is read.
std::unique_ptr<ArchiveSource> RangeSource(std::unique_ptr<ArchiveSource> whole, uint64_t offset, uint64_t length);

// size bytes at bytes, which must outlive the source.
std::unique_ptr<ArchiveSource> MemorySource(const unsigned char* bytes, std::size_t size);

}  // namespace unpack
