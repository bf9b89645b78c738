#pragma once
#include <string>

#include "services/unpack/entry_info.h"
#include "services/unpack/name_rules.h"

namespace unpack {

// The entry's destination path under destination, all in UTF-8.
EntryPath FormEntryPath(const std::string& destination, const EntryInfo& entry);

}  // namespace unpack
