/*
 * Writes a file's new content beside it as path + ".new", flushed to the disk, then renames that
 * over path with write-through; it also reads a file back whole. A caller commits with
 * CommitFlushedFile only after WriteFlushedFile returns true, and until that rename path keeps its
 * old content.
 */
#include "installer/engine/bookkeeping/durable_file.h"
#include "services/shell/handle.h"
#include "services/shell/wide.h"

namespace installer {

std::string NewFileName(const std::string& path) { return path + ".new"; }

bool WriteFlushedFile(const std::string& path, const std::string& text) {
    const std::string name = NewFileName(path);
    // CREATE_ALWAYS empties any ".new" file left by a write that never committed.
    UniqueFileHandle file(
        CreateFileW(shell::Utf16(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD wrote = 0;
    // The write counts only when every byte went out and was flushed, so a commit never renames
    // over content still held in the cache.
    const bool written = WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr) &&
                         wrote == text.size() && FlushFileBuffers(file.get());
    // The handle is closed before the delete because it was opened with no sharing.
    file.reset();
    if (!written) (void)DeleteFileW(shell::Utf16(name).c_str());
    return written;
}

bool CommitFlushedFile(const std::string& path) {
    return MoveFileExW(shell::Utf16(NewFileName(path)).c_str(), shell::Utf16(path).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    UniqueFileHandle file(CreateFileW(shell::Utf16(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    // Our own bookkeeping files are small; anything larger is not one of them.
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > (256ll << 20)) return std::nullopt;
    std::string text(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    // An empty file skips the read and gives an empty string rather than nothing.
    if (!text.empty() && (!ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr) ||
                          read != text.size()))
        return std::nullopt;
    return text;
}

}  // namespace installer
