// The inflating floor of an install: every entry of ARCHIVE inflated and its
// CRC-32 checked, nothing written, with the same zlib, minizip and buffered
// reading of the archive as the installer. Native: inflating is all processor work, which Wine neither
// slows nor speeds, and no process start or file system stands in the way.
// One pass first brings the archive into the cache; then the median of RUNS
// (default 5) passes: "wall processor", in seconds.
//
//   tolvane-inflate-all ARCHIVE [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "services/unpack/archive.h"

namespace {

// False when an entry cannot be read or fails its check.
bool InflateAll(const char* path) {
    const unpack::Archive opened = unpack::OpenArchive(path);
    if (!opened) return false;
    unzFile archive = opened.get();
    std::vector<char> buffer(1 << 20);
    bool whole = true;
    for (int at = unzGoToFirstFile(archive); at == UNZ_OK && whole; at = unzGoToNextFile(archive)) {
        if (unzOpenCurrentFile(archive) != UNZ_OK) {
            whole = false;
            break;
        }
        int read;
        while ((read = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
        }
        whole = read == 0 && unzCloseCurrentFile(archive) == UNZ_OK;
    }
    return whole;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: tolvane-inflate-all ARCHIVE [RUNS]\n");
        return 64;
    }
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
    if (!InflateAll(argv[1])) {
        std::fprintf(stderr, "tolvane-inflate-all: %s cannot be inflated whole\n", argv[1]);
        return 1;
    }
    std::vector<double> wall, processor;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t used = std::clock();
        (void)InflateAll(argv[1]);
        processor.push_back(static_cast<double>(std::clock() - used) / CLOCKS_PER_SEC);
        wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(wall.begin(), wall.end());
    std::sort(processor.begin(), processor.end());
    std::printf("%.3f %.3f\n", wall[wall.size() / 2], processor[processor.size() / 2]);
    return 0;
}
