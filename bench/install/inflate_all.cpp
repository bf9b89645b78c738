// The inflating floor of an install: every entry of ARCHIVE inflated and its
// CRC-32 checked, nothing written, with the same zlib and minizip as the
// installer. Native: inflating is all processor work, which Wine neither
// slows nor speeds, and no process start or file system stands in the way.
// One pass first brings the archive into the cache; then the median of RUNS
// (default 5) passes, in seconds.
//
//   tolvane-inflate-all ARCHIVE [RUNS]
#include <minizip/unzip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// False when an entry cannot be read or fails its check.
bool InflateAll(const char* path) {
    unzFile archive = unzOpen64(path);
    if (!archive) return false;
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
    unzClose(archive);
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
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        (void)InflateAll(argv[1]);
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("%.3f\n", seconds[seconds.size() / 2]);
    return 0;
}
