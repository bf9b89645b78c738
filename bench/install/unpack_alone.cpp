// The installer's unpacking alone: ARCHIVE unpacked into DEST by the same
// engine as an install (the inflating thread, the bounded buffer, the writes),
// without a window, progress, journal or anything before or after it, timed
// inside a process that is already running, as the placing floor is. Prints
// the seconds of the unpacking alone; exits 1 when the unpack fails.
//
//   tolvane-unpack-alone ARCHIVE DEST
#include <windows.h>

#include <cstdio>

#include "services/shell/wide.h"
#include "services/unpack/unpack.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tolvane-unpack-alone ARCHIVE DEST\n");
        return 64;
    }
    const std::string archive = shell::Utf8(argv[1]), destination = shell::Utf8(argv[2]);
    LARGE_INTEGER frequency, start, end;
    (void)QueryPerformanceFrequency(&frequency);
    (void)QueryPerformanceCounter(&start);
    const int result = unpack::UnpackArchive(unpack::Unpacker{}, archive, destination);
    (void)QueryPerformanceCounter(&end);
    if (result != 1) {
        std::fprintf(stderr, "tolvane-unpack-alone: the unpack failed (%d)\n", result);
        return 1;
    }
    std::printf("%.3f\n", static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart));
    return 0;
}
