#pragma once
#include <memory>

#include "services/unpack/archive_source.h"
#include "services/unpack/unpack.h"

namespace unpack {

// The bytes of range, read over a duplicate of its file handle, so that the
// archive may outlive the caller's handle; empty when it cannot be duplicated.
std::unique_ptr<ArchiveSource> OpenSourceRange(const ArchiveRange& range);

}  // namespace unpack
