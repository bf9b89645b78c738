/*
 * Tells whether a running process runs the given file. Each process image is compared with it by
 * volume serial number and file index rather than by path text, so two spellings of one file still
 * match.
 */
#include "services/shell/handle.h"
#include "services/shell/shell.h"
#include "services/shell/wide.h"

#include <tlhelp32.h>

namespace shell {
namespace {

// The volume serial number and the two halves of the file index identify one file.
struct FileIdentity {
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(const std::wstring& path) {
    // No access asked: reading the identity must not conflict with anyone's sharing.
    const UniqueFileHandle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (!file || !GetFileInformationByHandle(file.get(), &information)) return std::nullopt;
    return FileIdentity{information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
}

std::wstring ImageOf(DWORD processId) {
    // A process that cannot be opened for limited query yields an empty path and is skipped.
    const UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    wchar_t path[MAX_PATH];
    DWORD length = MAX_PATH;
    // On success, length holds the number of characters written.
    if (!process || !QueryFullProcessImageNameW(process.get(), 0, path, &length)) return {};
    return std::wstring(path, length);
}

}  // namespace

bool ProgramRuns(const std::string& programPath) {
    const std::optional<FileIdentity> program = IdentityOf(Utf16(programPath));
    // A program file that cannot be opened means no snapshot is taken.
    if (!program) return false;
    const UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    // A failed snapshot leaves more false, so the loop never runs.
    for (bool more = snapshot && Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        const std::wstring image = ImageOf(entry.th32ProcessID);
        // An image whose identity cannot be read gives nullopt, which never equals the program's
        // identity.
        if (!image.empty() && IdentityOf(image) == program) return true;
    }
    return false;
}

}  // namespace shell
