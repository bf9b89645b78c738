/*
 * Serves an archive's bytes from a file opened by its path, or from a duplicate of a caller's
 * handle limited to a range of that file.
 */
#include <windows.h>

#include "services/shell/handle.h"
#include "services/shell/wide.h"
#include "services/unpack/archive_range.h"
#include "services/unpack/archive_source.h"

namespace unpack {

namespace {

class FileSource final : public ArchiveSource {
public:
    FileSource(UniqueFileHandle file, uint64_t size) : file_(std::move(file)), size_(size) {}

    uint64_t Size() const override { return size_; }

    // Reads at the offset without moving the handle's file pointer.
    bool ReadAt(uint64_t offset, unsigned char* to, std::size_t length, std::size_t& read) override {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        read = 0;
        // Reading at or past the end is not a failure: ReadFile's ERROR_HANDLE_EOF returns true
        // with read 0.
        if (!ReadFile(file_.get(), to, static_cast<DWORD>(length), &got, &at) && GetLastError() != ERROR_HANDLE_EOF)
            return false;
        read = got;
        return true;
    }

private:
    UniqueFileHandle file_;
    uint64_t size_;
};

}  // namespace

std::unique_ptr<ArchiveSource> OpenSourceFile(const std::string& path) {
    // The UTF-8 path is turned into UTF-16 so that any name opens; while it is open, others may
    // open the file to read it but not to write it.
    UniqueFileHandle file(CreateFileW(shell::Utf16(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    if (!file || !GetFileSizeEx(file.get(), &size)) return nullptr;
    return std::make_unique<FileSource>(std::move(file), static_cast<uint64_t>(size.QuadPart));
}

std::unique_ptr<ArchiveSource> OpenSourceRange(const ArchiveRange& range) {
    HANDLE copy = INVALID_HANDLE_VALUE;
    // The duplicate is owned by the new source, so the caller may close its own handle afterwards.
    if (!DuplicateHandle(GetCurrentProcess(), range.file, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    // The range's own length counts, not the file's: the file's size is not asked.
    return RangeSource(std::make_unique<FileSource>(UniqueFileHandle(copy), range.offset + range.length), range.offset,
                       range.length);
}

}  // namespace unpack
