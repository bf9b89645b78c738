#pragma once
#include <minizip/ioapi.h>

#include <memory>

#include "services/unpack/archive_source.h"

namespace unpack {

// minizip's file functions over source, read through a buffer: minizip reads
// its headers a byte or two at a time, and one system call for each would cost
// more than unpacking a small entry. minizip's open takes the source from
// there, so the functions serve one open.
zlib_filefunc64_def BufferedArchiveFile(std::unique_ptr<ArchiveSource>& source);

}  // namespace unpack
