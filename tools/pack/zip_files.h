#pragma once
// minizip's file functions over the tool's files, so that paths are UTF-8 on every system.
#include <minizip/ioapi.h>

namespace pack {

zlib_filefunc64_def ZipFileFunctions();

}  // namespace pack
