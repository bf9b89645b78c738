#pragma once
// minizip's file functions over the tool's files, so that paths are UTF-8 on every system.
#include <minizip/ioapi.h>

#include <cstdint>
#include <string>

namespace pack {

zlib_filefunc64_def ZipFileFunctions();

// Bytes [offset, offset + length) of a file, read as if they were the whole file.
struct FileRange {
    std::string path;
    uint64_t offset = 0;
    uint64_t length = 0;
};
// Read-only functions whose open takes a FileRange* for the name.
zlib_filefunc64_def ZipRangeFunctions();

}  // namespace pack
