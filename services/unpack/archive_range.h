#pragma once
// An archive carried inside a file, and the reading of its bytes.
#include <windows.h>
#include <cstdint>
#include <memory>
#include <string>

namespace unpack {

class ArchiveSource;

// An archive that is bytes [offset, offset + length) of a file the caller
// has open and keeps open for the call; nothing outside them is read.
struct ArchiveRange {
    HANDLE file = INVALID_HANDLE_VALUE;
    uint64_t offset = 0;
    uint64_t length = 0;
    std::string name;  // the file's path, for failures
};

// The bytes of range, read over a duplicate of its file handle, so that the
// archive may outlive the caller's handle; empty when it cannot be duplicated.
std::unique_ptr<ArchiveSource> OpenSourceRange(const ArchiveRange& range);

}  // namespace unpack
