// What the installer's payload check costs: the SHA-256 of a whole file by
// the system's CryptoAPI, as the installer reads it, median of 5, in seconds
// per 100 MB. The first read brings the file into the cache, as the install's
// check does for its unpacking.
//
//   tolvane-check-cost FILE
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "services/shell/handle.h"
#include "services/unpack/payload_hash.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tolvane-check-cost FILE\n");
        return 64;
    }
    const UniqueFileHandle file(
        CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size, frequency;
    if (!file || !GetFileSizeEx(file.get(), &size) || !QueryPerformanceFrequency(&frequency)) return 2;
    const auto length = static_cast<uint64_t>(size.QuadPart);
    if (!unpack::HashFileRange(file.get(), 0, length)) return 2;
    std::vector<double> seconds;
    for (int i = 0; i < 5; ++i) {
        LARGE_INTEGER start, end;
        (void)QueryPerformanceCounter(&start);
        if (!unpack::HashFileRange(file.get(), 0, length)) return 2;
        (void)QueryPerformanceCounter(&end);
        seconds.push_back(static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart));
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("%.3f s per 100 MB (%.3f s for %llu bytes)\n", seconds[2] * 100e6 / static_cast<double>(length),
                seconds[2], static_cast<unsigned long long>(length));
    return 0;
}
