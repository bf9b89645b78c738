#pragma once
#include <string>

#include "services/unpack/entry_info.h"
#include "services/unpack/name_rules.h"

namespace unpack {

// The entry's destination path under destination, in the ANSI code page
// codePage whose lead bytes lead tells (on Windows CP_ACP and the system's).
EntryPath FormEntryPath(const std::string& destination, const EntryInfo& entry, LeadByteTest lead, unsigned codePage);

}  // namespace unpack
