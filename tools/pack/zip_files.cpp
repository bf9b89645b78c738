#include "tools/pack/zip_files.h"

#include "tools/pack/files.h"

namespace pack {

namespace {

voidpf ZCALLBACK Open(voidpf, const void* name, int mode) {
    const char* how = (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ ? "rb"
                      : (mode & ZLIB_FILEFUNC_MODE_EXISTING)                               ? "r+b"
                                                                                           : "wb";
    return OpenFile(static_cast<const char*>(name), how);
}

uLong ZCALLBACK Read(voidpf, voidpf file, void* to, uLong length) {
    return static_cast<uLong>(std::fread(to, 1, length, static_cast<std::FILE*>(file)));
}

uLong ZCALLBACK Write(voidpf, voidpf file, const void* from, uLong length) {
    return static_cast<uLong>(std::fwrite(from, 1, length, static_cast<std::FILE*>(file)));
}

ZPOS64_T ZCALLBACK Tell(voidpf, voidpf file) { return static_cast<ZPOS64_T>(TellFile(static_cast<std::FILE*>(file))); }

long ZCALLBACK Seek(voidpf, voidpf file, ZPOS64_T offset, int origin) {
    const int whence = origin == ZLIB_FILEFUNC_SEEK_SET ? SEEK_SET : origin == ZLIB_FILEFUNC_SEEK_CUR ? SEEK_CUR : SEEK_END;
    return SeekFile(static_cast<std::FILE*>(file), static_cast<int64_t>(offset), whence) == 0 ? 0 : -1;
}

int ZCALLBACK Close(voidpf, voidpf file) { return std::fclose(static_cast<std::FILE*>(file)); }

int ZCALLBACK Error(voidpf, voidpf file) { return std::ferror(static_cast<std::FILE*>(file)); }

}  // namespace

zlib_filefunc64_def ZipFileFunctions() { return zlib_filefunc64_def{Open, Read, Write, Tell, Seek, Close, Error, nullptr}; }

}  // namespace pack
