#include "services/unpack/archive_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "services/shell/handle.h"
#include "services/unpack/unpack.h"

namespace unpack {

namespace {

constexpr std::size_t kBufferSize = 65536;

// A stretch of the file held in memory.
struct Window {
    std::vector<unsigned char> bytes = std::vector<unsigned char>(kBufferSize);
    uint64_t start = 0;  // file offset of bytes[0]
    std::size_t length = 0;
    uint64_t lastUse = 0;

    bool Holds(uint64_t offset) const { return offset >= start && offset < start + length; }
};

struct Stream {
    UniqueFileHandle file;
    uint64_t base = 0;  // file offset of the archive's first byte
    uint64_t size = 0;
    uint64_t position = 0;  // where the next read starts
    // Two windows: minizip goes back and forth between the central directory
    // and the entries' local headers and data, and each keeps its own.
    std::array<Window, 2> windows;
    uint64_t uses = 0;
    bool failed = false;

    // Reads up to length bytes at offset straight from the file, without
    // moving the handle's file pointer.
    std::size_t ReadAt(uint64_t offset, unsigned char* to, std::size_t length) {
        // Never past the archive's end: a range ends inside its file.
        if (offset >= size) return 0;
        length = static_cast<std::size_t>(std::min<uint64_t>(length, size - offset));
        offset += base;
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD read = 0;
        if (!ReadFile(file.get(), to, static_cast<DWORD>(length), &read, &at) && GetLastError() != ERROR_HANDLE_EOF) {
            failed = true;
            return 0;
        }
        return read;
    }

    // The window that holds position, filled from the file when none does;
    // null at the end of the file or after a failed read.
    Window* WindowAt(uint64_t offset) {
        Window* window = nullptr;
        for (Window& w : windows)
            if (w.Holds(offset)) window = &w;
        if (!window) {
            window = &*std::min_element(windows.begin(), windows.end(),
                                        [](const Window& a, const Window& b) { return a.lastUse < b.lastUse; });
            window->start = offset;
            window->length = ReadAt(offset, window->bytes.data(), kBufferSize);
            if (window->length == 0) return nullptr;
        }
        window->lastUse = ++uses;
        return window;
    }
};

voidpf ZCALLBACK Open(voidpf, const void* name, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    auto stream = std::make_unique<Stream>();
    stream->file.reset(CreateFileA(static_cast<const char*>(name), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    if (!stream->file || !GetFileSizeEx(stream->file.get(), &size)) return nullptr;
    stream->size = static_cast<uint64_t>(size.QuadPart);
    return stream.release();
}

voidpf ZCALLBACK OpenRange(voidpf, const void* name, int mode) {
    const auto& range = *static_cast<const ArchiveRange*>(name);
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    auto stream = std::make_unique<Stream>();
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (!DuplicateHandle(GetCurrentProcess(), range.file, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    stream->file.reset(copy);
    stream->base = range.offset;
    stream->size = range.length;
    return stream.release();
}

uLong ZCALLBACK Read(voidpf, voidpf opaque, void* to, uLong length) {
    Stream& s = *static_cast<Stream*>(opaque);
    auto* out = static_cast<unsigned char*>(to);
    std::size_t done = 0;
    while (done < length) {
        // Nothing lies past the end, and asking would cost a call each time:
        // minizip can ask again and again in a damaged archive.
        if (s.position >= s.size) break;
        const bool held = std::any_of(s.windows.begin(), s.windows.end(),
                                      [&](const Window& w) { return w.Holds(s.position); });
        if (!held && length - done >= kBufferSize) {  // large reads bypass the windows
            const std::size_t read = s.ReadAt(s.position, out + done, length - done);
            done += read;
            s.position += read;
            break;
        }
        const Window* window = s.WindowAt(s.position);
        if (!window) break;
        const std::size_t offset = static_cast<std::size_t>(s.position - window->start);
        const std::size_t take = std::min<std::size_t>(length - done, window->length - offset);
        std::memcpy(out + done, window->bytes.data() + offset, take);
        done += take;
        s.position += take;
    }
    return static_cast<uLong>(done);
}

uLong ZCALLBACK Write(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK Tell(voidpf, voidpf opaque) { return static_cast<Stream*>(opaque)->position; }

long ZCALLBACK Seek(voidpf, voidpf opaque, ZPOS64_T offset, int origin) {
    Stream& s = *static_cast<Stream*>(opaque);
    const uint64_t base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0 : origin == ZLIB_FILEFUNC_SEEK_CUR ? s.position : s.size;
    s.position = base + offset;
    return 0;
}

int ZCALLBACK Close(voidpf, voidpf opaque) {
    std::unique_ptr<Stream> owned(static_cast<Stream*>(opaque));
    return 0;
}

int ZCALLBACK Error(voidpf, voidpf opaque) { return static_cast<Stream*>(opaque)->failed ? 1 : 0; }

}  // namespace

zlib_filefunc64_def BufferedArchiveRange() {
    return zlib_filefunc64_def{OpenRange, Read, Write, Tell, Seek, Close, Error, nullptr};
}

zlib_filefunc64_def BufferedArchiveFile() {
    return zlib_filefunc64_def{Open, Read, Write, Tell, Seek, Close, Error, nullptr};
}

}  // namespace unpack
