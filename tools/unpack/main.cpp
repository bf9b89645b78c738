// tolvane-unpack ARCHIVE DEST: unpacks as the installer does and prints each
// progress report as "<percent> <current entry>" (UTF-8), then "result <r>".
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <memory>
#include <string>

#include "services/shell/wide.h"
#include "services/unpack/current_entry.h"
#include "services/unpack/unpack.h"

namespace {

struct DestroyWindowOnExit {
    void operator()(HWND window) const { (void)DestroyWindow(window); }
};

int ExitStatus(int result) {
    switch (result) {
        case 1: return 0;
        case 0: return 1;
        default: return 2;
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Raw bytes: entry names stay as they are and lines end in "\n" alone.
    (void)_setmode(_fileno(stdout), _O_BINARY);
    (void)_setmode(_fileno(stderr), _O_BINARY);
    // One write for many lines: the reports come once per entry.
    (void)std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tolvane-unpack ARCHIVE DEST\n");
        return 64;
    }
    // The progress event is raised only while the component's window exists.
    std::unique_ptr<std::remove_pointer_t<HWND>, DestroyWindowOnExit> window(
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr));
    if (!window) {
        std::fprintf(stderr, "tolvane-unpack: no window (%lu)\n", GetLastError());
        return 70;
    }
    unpack::Unpacker unpacker;
    unpacker.window = window.get();
    unpacker.raiseProgress = [](int32_t percent) -> std::optional<int32_t> {
        const std::string line = std::to_string(percent) + " " + unpack::CurrentEntry() + "\n";
        (void)std::fwrite(line.data(), 1, line.size(), stdout);
        return std::nullopt;
    };
    const int result = unpack::UnpackArchive(unpacker, shell::Utf8(argv[1]), shell::Utf8(argv[2]));
    std::printf("result %d\n", result);
    std::fflush(stdout);
    return ExitStatus(result);
}
