// The placing floor of an install: the files and folders of ARCHIVE made in
// DEST with the fewest calls a file can take (CreateFileW, one WriteFile,
// SetFileTime, CloseHandle; CreateDirectoryW for a folder), from bytes already
// inflated into memory: nothing is read while the clock runs. Prints the
// seconds of the placing alone.
//
//   tolvane-place-floor ARCHIVE DEST
#include <windows.h>

#include <minizip/unzip.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// One entry ready to place: its full destination path, whether it is a folder, its inflated bytes
// (empty for a folder), and the entry's time, later used as creation, access and write time.
struct Item {
    std::wstring path;
    bool folder = false;
    std::vector<char> data;
    FILETIME time{};
};

// The buffer holds as many wide units as the text has bytes, which is enough because a UTF-8 byte
// never gives more than one UTF-16 unit. For a 3-byte text holding one two-byte character, length
// is 2 and the string shrinks from 3 to 2. A failed conversion returns 0, which gives an empty
// string.
std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                           static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(std::max(length, 0)));
    return wide;
}

// Every entry of the archive, inflated; false when one cannot be read.
bool ReadAll(const char* archivePath, const std::wstring& destination, std::vector<Item>& items) {
    // Opened with plain unzOpen64, not the installer's archive reader, because only the inflated
    // bytes matter here.
    unzFile archive = unzOpen64(archivePath);
    if (!archive) return false;
    bool whole = true;
    for (int at = unzGoToFirstFile(archive); at == UNZ_OK && whole; at = unzGoToNextFile(archive)) {
        unz_file_info64 info{};
        char name[1024];
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) {
            whole = false;
            break;
        }
        Item item;
        std::string relative = name;
        // Turns the archive's "/" separators into backslashes.
        for (char& c : relative)
            if (c == '/') c = '\\';
        // A trailing separator marks a folder and is dropped, so "bin/" becomes the folder "bin".
        item.folder = !relative.empty() && relative.back() == '\\';
        if (item.folder) relative.pop_back();
        item.path = destination + L"\\" + Wide(relative);
        (void)DosDateTimeToFileTime(HIWORD(info.dosDate), LOWORD(info.dosDate), &item.time);
        if (!item.folder) {
            // The whole entry is read in one call sized to its uncompressed size; a short read
            // counts as failure. Empty files skip the read.
            item.data.resize(static_cast<std::size_t>(info.uncompressed_size));
            whole = unzOpenCurrentFile(archive) == UNZ_OK &&
                    (item.data.empty() ||
                     unzReadCurrentFile(archive, item.data.data(), static_cast<unsigned>(item.data.size())) ==
                         static_cast<int>(item.data.size())) &&
                    unzCloseCurrentFile(archive) == UNZ_OK;
        }
        // A failed entry is still stored, but the loop ends and the caller fails on false.
        items.push_back(std::move(item));
    }
    unzClose(archive);
    return whole;
}

// An existing folder counts as placed. A file is created or truncated, written with one call, and
// given the entry's time; its handle is closed even when a step failed, and both the steps and the
// close must succeed.
bool Place(const Item& item) {
    if (item.folder) return CreateDirectoryW(item.path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
    const HANDLE file =
        CreateFileW(item.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD wrote = 0;
    const bool placed = (item.data.empty() || (WriteFile(file, item.data.data(), static_cast<DWORD>(item.data.size()),
                                                         &wrote, nullptr) &&
                                               wrote == item.data.size())) &&
                        SetFileTime(file, &item.time, &item.time, &item.time);
    return CloseHandle(file) && placed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tolvane-place-floor ARCHIVE DEST\n");
        return 64;
    }
    const std::wstring destination = Wide(argv[2]);
    std::vector<Item> items;
    if (!ReadAll(argv[1], destination, items)) {
        std::fprintf(stderr, "tolvane-place-floor: %s cannot be read whole\n", argv[1]);
        return 1;
    }
    LARGE_INTEGER frequency, start, end;
    (void)QueryPerformanceFrequency(&frequency);
    (void)QueryPerformanceCounter(&start);
    // Entries are placed in archive order, so each file's folder must already exist when it comes:
    // the destination made here, or an earlier folder entry.
    if (!CreateDirectoryW(destination.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return 1;
    for (const Item& item : items)
        if (!Place(item)) {
            // GetLastError is evaluated as an argument before fprintf runs, so it still reports
            // the failed placing call.
            std::fprintf(stderr, "tolvane-place-floor: cannot place an entry (%lu)\n", GetLastError());
            return 1;
        }
    (void)QueryPerformanceCounter(&end);
    // Ticks divided by ticks per second: 3,000,000 ticks at 10,000,000 per second prints 0.300.
    std::printf("%.3f\n", static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart));
    return 0;
}
