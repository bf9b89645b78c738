#pragma once
#include <string>

#include "services/unpack/entry_info.h"
#include "services/unpack/name_rules.h"

namespace unpack {

// The entry's destination path under destination, in the system's ANSI code page.
EntryPath FormEntryPath(const std::string& destination, const EntryInfo& entry);

}  // namespace unpack
