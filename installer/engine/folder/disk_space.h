#pragma once
// Whether a payload fits on the volume of its install folder, asked before
// anything is written.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/unpack/entry_list.h"

namespace installer {

struct SpaceShortfall {
    uint64_t needed = 0;     // bytes the files take, each rounded up to whole clusters
    uint64_t available = 0;  // bytes free to this user on the volume
};

// A shortfall when the entries' files do not fit into the space free to this
// user on the volume of folder (or of its deepest existing parent). Nothing
// when they fit or when the volume cannot be asked: the unpack then meets the
// volume itself and reports what it meets.
std::optional<SpaceShortfall> FindSpaceShortfall(const std::string& folder,
                                                 const std::vector<unpack::ListedEntry>& entries);

}  // namespace installer
