#include "installer/uninstall/uninstall_cleanup.h"
#include "installer/engine/bookkeeping/record.h"
#include "installer/engine/system/registration.h"
#include "installer/exit_codes.h"
#include "installer/uninstall/uninstall_removal.h"
#include "installer/engine/system/uninstaller_image.h"
#include "installer/product.h"
#include "services/shell/handle.h"
#include "services/shell/separator.h"
#include "services/shell/shell.h"

#include <windows.h>
#include <ntsecapi.h>
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include "services/shell/wide.h"

namespace installer {

namespace {

std::string RandomName() {
    unsigned char bytes[8];
    if (!RtlGenRandom(bytes, sizeof bytes)) return {};
    std::string name = "tolv-";
    for (unsigned char byte : bytes) {
        static constexpr char kDigits[] = "0123456789abcdef";
        name += kDigits[byte >> 4];
        name += kDigits[byte & 15];
    }
    return name;
}

std::string HandleText(HANDLE handle) {
    char text[24];
    (void)std::snprintf(text, sizeof text, "%" PRIxPTR, reinterpret_cast<uintptr_t>(handle));
    return text;
}

std::string Parent(const std::string& path) {
    const std::size_t separator = shell::LastSeparator(path);
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

bool IsPlainFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(shell::Utf16(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A folder of our own under the temporary folder: made new, never one that was there.
std::string MakeFreshFolder(const std::string& temp) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string name = RandomName();
        if (name.empty()) return {};
        const std::string folder = temp + name;
        if (CreateDirectoryW(shell::Utf16(folder).c_str(), nullptr)) return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

bool WriteNewFile(const std::string& path, const std::string& bytes) {
    const UniqueFileHandle file(CreateFileW(shell::Utf16(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD wrote = 0;
    return file && WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) &&
           wrote == bytes.size();
}

// Starts the copy with the handles it inherits: this process, to wait for,
// and its own file, opened to be deleted when the copy's last handle closes.
bool StartCopy(const std::string& copy, const std::string& temp) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    // Delete access only: the system opens the file again to run it, sharing reads and deletes.
    const UniqueFileHandle file(CreateFileW(shell::Utf16(copy).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            &inherited, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    HANDLE self = nullptr;
    if (!file || !DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                                  SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0))
        return false;
    const UniqueKernelHandle ownProcess(self);
    std::wstring commandLine =
        shell::Utf16("\"" + copy + "\" /CLEANUP=" + HandleText(self) + "," + HandleText(file.get()));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // Its current folder is not its own, which it removes.
    if (!CreateProcessW(shell::Utf16(copy).c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        shell::Utf16(temp).c_str(), &startup, &started))
        return false;
    (void)CloseHandle(started.hThread);
    (void)CloseHandle(started.hProcess);
    return true;
}

// Moves the copy's running file out of its folder, next to it, so that the
// folder can go now; the file goes when the copy's process has ended.
void RemoveOwnFolder(HANDLE ownFile) {
    const std::string folder = Parent(shell::OwnPath());
    if (folder.empty() || !IsPlainFolder(folder)) return;
    if (shell::RenameOpenFile(ownFile, folder + ".del", false)) (void)RemoveDirectoryW(shell::Utf16(folder).c_str());
}

}  // namespace

bool StartCleanup() {
    const std::optional<std::string> image = OwnUninstallerImage();
    const std::string temp = shell::SpecialFolder(11);
    if (!image || temp.empty()) return false;
    const std::string folder = MakeFreshFolder(temp);
    if (folder.empty()) return false;
    const std::string copy = folder + "\\" + product::kUninstallerFile;
    if (WriteNewFile(copy, *image) && StartCopy(copy, temp)) return true;
    (void)DeleteFileW(shell::Utf16(copy).c_str());
    (void)RemoveDirectoryW(shell::Utf16(folder).c_str());
    return false;
}

int FinishCleanup(const std::string& cleanup) {
    uintptr_t processValue = 0, fileValue = 0;
    char end = '\0';
    if (std::sscanf(cleanup.c_str(), "%" SCNxPTR ",%" SCNxPTR "%c", &processValue, &fileValue, &end) != 2)
        return exit_code::kFailed;
    const HANDLE process = reinterpret_cast<HANDLE>(processValue);
    const HANDLE ownFile = reinterpret_cast<HANDLE>(fileValue);
    // Only the uninstaller of an install is finished: a process whose program
    // is uninstall.exe beside an install record.
    wchar_t image[MAX_PATH];
    DWORD length = MAX_PATH;
    if (GetProcessId(process) == 0 || !QueryFullProcessImageNameW(process, 0, image, &length))
        return exit_code::kFailed;
    const std::string uninstaller = shell::Utf8({image, length});
    const std::string folder = Parent(uninstaller);
    if (folder.empty() || !shell::EqualIgnoringCase(uninstaller.substr(folder.size() + 1), product::kUninstallerFile) ||
        !ReadInstallRecord(folder))
        return exit_code::kFailed;
    if (WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0) return exit_code::kFailed;
    // The system may hold the ended program's file for a moment longer.
    for (int attempt = 0; attempt < 50 && !DeleteFileW(shell::Utf16(uninstaller).c_str()) &&
                          GetLastError() != ERROR_FILE_NOT_FOUND;
         ++attempt)
        Sleep(100);
    RemoveInstallData(folder);
    (void)RemoveDirectoryW(shell::Utf16(folder).c_str());
    RemoveOwnFolder(ownFile);
    return exit_code::kDone;
}

}  // namespace installer
