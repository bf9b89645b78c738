// Put in front of every GoogleTest program's files and parsed once for all of
// them (a precompiled header): GoogleTest's header is as large as windows.h.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>
