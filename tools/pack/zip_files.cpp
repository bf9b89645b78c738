/*
 * Supplies minizip with two sets of I/O callbacks over the tool's own file functions, whose paths
 * are UTF-8. One set works on whole files in any mode minizip asks for. The other is read-only
 * over a byte range of a file, so that a payload inside an installer reads as if it were a whole
 * ZIP. The range open allocates a Ranged state that travels as minizip's stream handle until
 * CloseRange frees it, and positions in it are always relative to the range's start.
 */
#include "tools/pack/zip_files.h"

#include <algorithm>
#include <memory>

#include "tools/pack/files.h"

namespace pack {

namespace {

voidpf ZCALLBACK Open(voidpf, const void* name, int mode) {
    // A read-only mode gives "rb", an existing file opened for writing gives "r+b" to update it in
    // place, and any other mode gives "wb", which creates or truncates.
    const char* how = (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ ? "rb"
                      : (mode & ZLIB_FILEFUNC_MODE_EXISTING)                               ? "r+b"
                                                                                           : "wb";
    return OpenFile(static_cast<const char*>(name), how);
}

uLong ZCALLBACK Read(voidpf, voidpf file, void* to, uLong length) {
    // A short count marks the end of the file or an error, which minizip tells apart through
    // Error.
    return static_cast<uLong>(std::fread(to, 1, length, static_cast<std::FILE*>(file)));
}

uLong ZCALLBACK Write(voidpf, voidpf file, const void* from, uLong length) {
    return static_cast<uLong>(std::fwrite(from, 1, length, static_cast<std::FILE*>(file)));
}

ZPOS64_T ZCALLBACK Tell(voidpf, voidpf file) { return static_cast<ZPOS64_T>(TellFile(static_cast<std::FILE*>(file))); }

long ZCALLBACK Seek(voidpf, voidpf file, ZPOS64_T offset, int origin) {
    // Any origin other than SET or CUR is taken as END.
    const int whence = origin == ZLIB_FILEFUNC_SEEK_SET ? SEEK_SET : origin == ZLIB_FILEFUNC_SEEK_CUR ? SEEK_CUR : SEEK_END;
    // minizip expects 0 on success and -1 on failure.
    return SeekFile(static_cast<std::FILE*>(file), static_cast<int64_t>(offset), whence) == 0 ? 0 : -1;
}

int ZCALLBACK Close(voidpf, voidpf file) { return std::fclose(static_cast<std::FILE*>(file)); }

int ZCALLBACK Error(voidpf, voidpf file) { return std::ferror(static_cast<std::FILE*>(file)); }

// A range of a file: positions are relative to its start, reads end at its end.
struct Ranged {
    // offset and length come from the FileRange; position counts from the range's start.
    std::FILE* file;
    uint64_t offset, length, position = 0;
};

voidpf ZCALLBACK OpenRange(voidpf, const void* name, int mode) {
    const auto* range = static_cast<const FileRange*>(name);
    // Write modes are refused with nullptr, which minizip takes as a failed open.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    std::FILE* file = OpenFile(range->path, "rb");
    // The Ranged is allocated here and owned by minizip's handle until CloseRange deletes it; a
    // failed fopen returns nullptr and allocates nothing.
    return file ? new Ranged{file, range->offset, range->length} : nullptr;
}

uLong ZCALLBACK ReadRange(voidpf, voidpf opaque, void* to, uLong length) {
    auto& r = *static_cast<Ranged*>(opaque);
    // SeekRange moves only position, so each read seeks the real file to offset + position first;
    // reading at or past the range's end returns 0, which minizip takes as end of file.
    if (r.position >= r.length || SeekFile(r.file, static_cast<int64_t>(r.offset + r.position), SEEK_SET) != 0) return 0;
    // Never reads beyond the range: with offset 1000, length 500 and position 400, asking for 200
    // bytes reads 100, from file bytes 1400 to 1499.
    const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(length, r.length - r.position));
    const std::size_t read = std::fread(to, 1, want, r.file);
    // Advances by what was actually read, a short read included.
    r.position += read;
    return static_cast<uLong>(read);
}

// Reports the position within the range, which matches what minizip passes to SeekRange.
ZPOS64_T ZCALLBACK TellRange(voidpf, voidpf opaque) { return static_cast<Ranged*>(opaque)->position; }

long ZCALLBACK SeekRange(voidpf, voidpf opaque, ZPOS64_T offset, int origin) {
    auto& r = *static_cast<Ranged*>(opaque);
    const uint64_t base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0 : origin == ZLIB_FILEFUNC_SEEK_CUR ? r.position : r.length;
    // offset is unsigned, so a backward move arrives wrapped, and the unsigned sum still comes out
    // as base minus the distance: 22 back from the end of a 500-byte range gives 478. Seeking
    // never fails; a position past the end only makes later reads return 0.
    r.position = base + offset;
    return 0;
}

int ZCALLBACK CloseRange(voidpf, voidpf opaque) {
    // The unique_ptr frees the Ranged even when fclose reports an error.
    std::unique_ptr<Ranged> owned(static_cast<Ranged*>(opaque));
    return std::fclose(owned->file);
}

int ZCALLBACK ErrorRange(voidpf, voidpf opaque) { return std::ferror(static_cast<Ranged*>(opaque)->file); }

}  // namespace

zlib_filefunc64_def ZipRangeFunctions() {
    // The whole-file Write only fills the write slot, because OpenRange never opens a handle for
    // writing; the last member, nullptr, is the opaque value passed to every callback.
    return zlib_filefunc64_def{OpenRange, ReadRange, Write, TellRange, SeekRange, CloseRange, ErrorRange, nullptr};
}

zlib_filefunc64_def ZipFileFunctions() { return zlib_filefunc64_def{Open, Read, Write, Tell, Seek, Close, Error, nullptr}; }

}  // namespace pack
