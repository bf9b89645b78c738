#include "services/unpack/write_entry.h"

#include "services/shell/shell.h"
#include "services/shell/wide.h"

namespace unpack {

namespace {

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

}  // namespace

Failure EntryFile::Create(const std::string& path, uint32_t attributes, UniqueFileHandle given) {
    path_ = shell::Utf16(path);
    given_ = static_cast<bool>(given);
    file_ = given ? std::move(given) : OpenForWriting(path_, attributes);
    if (file_) return Failure::None;
    error_ = GetLastError();
    // Another process has it open: in an install, the program itself still runs.
    return error_ == ERROR_SHARING_VIOLATION || error_ == ERROR_LOCK_VIOLATION ? Failure::FileInUse
                                                                                : Failure::FileNotWritten;
}

bool EntryFile::Write(const char* bytes, std::size_t size) {
    // Pieces are at most a few MB, well below a DWORD.
    DWORD wrote = 0;
    if (size == 0) return true;
    const bool written = WriteFile(file_.get(), bytes, static_cast<DWORD>(size), &wrote, nullptr);
    if (written && wrote == size) return true;
    // A short write that reports no error: the disk took no more.
    error_ = written ? ERROR_DISK_FULL : GetLastError();
    return false;
}

// The entry's times and normal attributes, in one call on the open handle.
void EntryFile::Finish(const EntryTimes& times) {
    if (GetFileType(file_.get()) == FILE_TYPE_DISK) {
        FILE_BASIC_INFO info{};
        info.CreationTime = AsLarge(times.creation);
        info.LastAccessTime = AsLarge(times.lastAccess);
        info.LastWriteTime = AsLarge(times.lastWrite);
        info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        (void)SetFileInformationByHandle(file_.get(), FileBasicInfo, &info, sizeof(info));
    }
    file_.reset();
}

void EntryFile::Discard() {
    // A part of a file would pass for an installed one.
    file_.reset();
    if (!given_) (void)shell::DeleteFileClearingReadOnly(path_);
}

}  // namespace unpack
