#pragma once
// What a build packs: the source tree judged by the installer's rules, in the
// order of a ZIP payload. Both payload forms are written from it.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/pack/files.h"

namespace pack {

struct Planned {
    SourceItem item;
};

// The items of source in byte order of their UTF-8 names (a folder before what
// it holds), and SOURCE_DATE_EPOCH in epoch. Empty, with the exit code in
// exitCode, when an item is refused (each one printed), the folder cannot be
// read or the epoch is not a number.
std::optional<std::vector<Planned>> PlanBuild(const std::string& source, const std::string& program,
                                              std::optional<int64_t>& epoch, int& exitCode);

// The last line of a build: entries, bytes in and out, seconds since start.
void PrintBuilt(const std::string& out, std::size_t entries, uint64_t bytesIn,
                std::chrono::steady_clock::time_point start);

}  // namespace pack
