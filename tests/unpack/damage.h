#pragma once
// Damaged archives: small valid archives with seeded damage to headers, data,
// sizes, name lengths and offsets.
#include <random>
#include <vector>

#include "tests/unpack/archives.h"

namespace fixtures {

// The valid archives that the damage starts from.
std::vector<std::vector<Entry>> BaseArchives();

// zip with one to three kinds of damage, chosen by random.
Bytes Mutate(Bytes zip, std::mt19937& random);

}  // namespace fixtures
