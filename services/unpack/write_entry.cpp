#include "services/unpack/write_entry.h"

#include <array>

#include "services/shell/handle.h"

namespace unpack {

namespace {

// Copies the entry's data to file, 16 KB at a time.
Failure CopyData(unzFile archive, const EntryInfo& entry, HANDLE file) {
    std::array<char, 16384> buffer;
    uint64_t written = 0;
    for (;;) {
        const int read = unzReadCurrentFile(archive, buffer.data(), buffer.size());
        if (read < 0) return Failure::DataCorrupt;
        if (read == 0) break;
        DWORD wrote = 0;
        if (!WriteFile(file, buffer.data(), static_cast<DWORD>(read), &wrote, nullptr) ||
            wrote != static_cast<DWORD>(read))
            return Failure::FileNotWritten;
        written += static_cast<uint64_t>(read);
    }
    // minizip compares the CRC-32 only when the data came to their full size.
    return written == entry.uncompressedSize ? Failure::None : Failure::DataCorrupt;
}

// The entry's data into the new file, then its times.
Failure FillFile(unzFile archive, const EntryInfo& entry, HANDLE file) {
    if (unzOpenCurrentFile(archive) != UNZ_OK) return Failure::DataCorrupt;
    Failure fault = CopyData(archive, entry, file);
    if (unzCloseCurrentFile(archive) == UNZ_CRCERROR && fault == Failure::None) fault = Failure::DataCorrupt;
    if (fault == Failure::None && GetFileType(file) == FILE_TYPE_DISK) {
        const EntryTimes& t = entry.times;
        (void)SetFileTime(file, &t.creation, &t.lastAccess, &t.lastWrite);
    }
    return fault;
}

}  // namespace

Failure WriteFileEntry(unzFile archive, const EntryInfo& entry, const std::string& path) {
    UniqueFileHandle file(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, entry.attributes, nullptr));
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
        (void)SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        (void)DeleteFileA(path.c_str());
    }
    return fault;
}

}  // namespace unpack
