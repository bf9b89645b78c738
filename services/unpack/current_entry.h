#pragma once
#include <string>

namespace unpack {

// The destination path of the entry most recently reported, by any run of the process.
std::string CurrentEntry();

// Replaces the process-wide current-entry text (made at every report).
void SetCurrentEntry(const std::string& path);

}  // namespace unpack
