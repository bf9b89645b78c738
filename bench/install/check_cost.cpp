// What the installer's payload check costs: the payload's digest by the
// system's CryptoAPI, as the installer computes it, median of 5, in seconds
// per 100 MB, wall and processor (all threads). The first pass brings the
// file into the cache, as the install's check does for its unpacking.
//
//   tolvane-check-cost FILE
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "services/shell/handle.h"
#include "services/unpack/payload_hash.h"

namespace {

double Seconds(const FILETIME& time) {
    return static_cast<double>(ULARGE_INTEGER{{time.dwLowDateTime, time.dwHighDateTime}}.QuadPart) / 1e7;
}

// Processor seconds of this process so far, user and kernel.
double ProcessorSeconds() {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0;
    return Seconds(kernel) + Seconds(user);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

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
    if (!unpack::PayloadDigest(file.get(), 0, length)) return 2;
    std::vector<double> wall, processor;
    for (int i = 0; i < 5; ++i) {
        LARGE_INTEGER start, end;
        const double before = ProcessorSeconds();
        (void)QueryPerformanceCounter(&start);
        if (!unpack::PayloadDigest(file.get(), 0, length)) return 2;
        (void)QueryPerformanceCounter(&end);
        processor.push_back(ProcessorSeconds() - before);
        wall.push_back(static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart));
    }
    const double per100 = 100e6 / static_cast<double>(length);
    std::printf("%.3f s wall, %.3f s processor per 100 MB (%llu bytes)\n", Median(wall) * per100,
                Median(processor) * per100, static_cast<unsigned long long>(length));
    return 0;
}
