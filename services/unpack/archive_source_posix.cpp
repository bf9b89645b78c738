/*
 * Serves an archive's bytes from a regular file through a read-only descriptor that the source
 * owns and closes when it is destroyed.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "services/unpack/archive_source.h"

namespace unpack {

namespace {

class FileSource final : public ArchiveSource {
public:
    FileSource(int descriptor, uint64_t size) : descriptor_(descriptor), size_(size) {}
    ~FileSource() override { (void)close(descriptor_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    uint64_t Size() const override { return size_; }

    bool ReadAt(uint64_t offset, unsigned char* to, std::size_t length, std::size_t& read) override {
        read = 0;
        ssize_t got;
        // pread reads at the offset without moving the descriptor's position; a read cut short by
        // a signal is tried again, and any other failure returns false.
        do got = pread(descriptor_, to, length, static_cast<off_t>(offset));
        while (got < 0 && errno == EINTR);
        if (got < 0) return false;
        // A count short of length, as at the file's end, is not an error.
        read = static_cast<std::size_t>(got);
        return true;
    }

private:
    int descriptor_;
    uint64_t size_;
};

}  // namespace

std::unique_ptr<ArchiveSource> OpenSourceFile(const std::string& path) {
    // O_CLOEXEC keeps the descriptor from passing to programs this process starts.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat status {};
    // A folder opens for reading here, but is no archive (CreateFileA refuses one).
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        (void)close(descriptor);
        return nullptr;
    }
    return std::make_unique<FileSource>(descriptor, static_cast<uint64_t>(status.st_size));
}

}  // namespace unpack
