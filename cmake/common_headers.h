// Put in front of every C++ file of the installer's targets and parsed once for
// all of them (a precompiled header): these headers are most of what compiling
// one of those files costs.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>
