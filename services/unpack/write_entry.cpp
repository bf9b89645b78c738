#include "services/unpack/write_entry.h"

#include <memory>

#include "services/shell/handle.h"
#include "services/shell/shell.h"
#include "services/shell/wide.h"

namespace unpack {

namespace {

// Small entries go through one small buffer; large ones through a larger
// one, so that a large file takes few writes.
constexpr std::size_t kSmallBuffer = 16384;
constexpr std::size_t kLargeBuffer = 1 << 20;

// Copies the entry's data to file.
Failure CopyData(unzFile archive, const EntryInfo& entry, HANDLE file) {
    const std::size_t size = entry.uncompressedSize > kSmallBuffer ? kLargeBuffer : kSmallBuffer;
    const auto buffer = std::make_unique_for_overwrite<char[]>(size);
    uint64_t written = 0;
    for (;;) {
        const int read = unzReadCurrentFile(archive, buffer.get(), static_cast<unsigned>(size));
        if (read < 0) return Failure::DataCorrupt;
        if (read == 0) break;
        DWORD wrote = 0;
        if (!WriteFile(file, buffer.get(), static_cast<DWORD>(read), &wrote, nullptr) ||
            wrote != static_cast<DWORD>(read))
            return Failure::FileNotWritten;
        written += static_cast<uint64_t>(read);
    }
    // minizip compares the CRC-32 only when the data came to their full size.
    return written == entry.uncompressedSize ? Failure::None : Failure::DataCorrupt;
}

HANDLE CreateForWriting(const std::wstring& path, DWORD attributes) {
    return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
}

// A new file is created at once. An existing read-only, hidden or system file
// refuses to be replaced until its attributes are made normal; only then is
// it looked up by path a second time.
UniqueFileHandle OpenForWriting(const std::wstring& path, DWORD attributes) {
    UniqueFileHandle file(CreateForWriting(path, attributes));
    if (file || GetLastError() != ERROR_ACCESS_DENIED) return file;
    if (!SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return file;
    }
    return UniqueFileHandle(CreateForWriting(path, attributes));
}

LARGE_INTEGER AsLarge(FileTime time) {
    LARGE_INTEGER value;
    value.QuadPart = static_cast<LONGLONG>(time);
    return value;
}

// The entry's times and normal attributes, in one call on the open handle.
void FinishFile(HANDLE file, const EntryTimes& times) {
    FILE_BASIC_INFO info{};
    info.CreationTime = AsLarge(times.creation);
    info.LastAccessTime = AsLarge(times.lastAccess);
    info.LastWriteTime = AsLarge(times.lastWrite);
    info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    (void)SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof(info));
}

// The entry's data into the new file, then its times and normal attributes.
Failure FillFile(unzFile archive, const EntryInfo& entry, HANDLE file) {
    if (unzOpenCurrentFile(archive) != UNZ_OK) return Failure::DataCorrupt;
    Failure fault = CopyData(archive, entry, file);
    if (unzCloseCurrentFile(archive) == UNZ_CRCERROR && fault == Failure::None) fault = Failure::DataCorrupt;
    if (fault == Failure::None && GetFileType(file) == FILE_TYPE_DISK) FinishFile(file, entry.times);
    return fault;
}

}  // namespace

Failure WriteFileEntry(unzFile archive, const EntryInfo& entry, const std::string& path) {
    const std::wstring wide = shell::Utf16(path);
    UniqueFileHandle file = OpenForWriting(wide, entry.attributes);
    if (!file) {
        const DWORD error = GetLastError();
        // Another process has it open: in an install, the program itself still runs.
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? Failure::FileInUse
                                                                                  : Failure::FileNotWritten;
    }
    const Failure fault = FillFile(archive, entry, file.get());
    if (fault != Failure::None) {
        // A part of a file would pass for an installed one. The entry's
        // attributes may make it read-only.
        file.reset();
        (void)shell::DeleteFileClearingReadOnly(path);
    }
    return fault;
}

}  // namespace unpack
