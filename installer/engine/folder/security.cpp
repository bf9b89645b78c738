/*
 * Builds one protected security descriptor from an SDDL string that holds the running user's SID.
 * That descriptor is applied in two ways: when a new folder is made, and by rewriting the owner
 * and DACL of an existing install folder when the process is elevated. RunningUserSid and
 * RunsElevated read the process token. The making path and the securing path both ask
 * RunsElevated, to pick the owner or to decide whether to act at all. Failures come back as false,
 * an empty string or FolderSecurity::Failed.
 */
#include "installer/engine/folder/security.h"
#include "installer/engine/folder/links.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <vector>

#include "services/shell/handle.h"
#include "services/shell/wide.h"
#include "services/shell/separator.h"
#include "services/unpack/folder_path.h"

namespace installer {

std::wstring RunningUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    const UniqueKernelHandle owned(token);
    DWORD size = 0;
    (void)GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0) return {};
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return {};
    // The string was allocated inside ConvertSidToStringSidW and is freed by this guard after the
    // return value has copied it.
    const UniqueLocal freed(text);
    return text;
}

namespace {

// The protected descriptor; owner: also Administrators as its owner. Null when it cannot be built.
UniqueLocal ProtectedDescriptor(bool owner) {
    // Without the user's SID the user's full-control entry cannot be written, so no descriptor is
    // built.
    const std::wstring user = RunningUserSid();
    if (user.empty()) return UniqueLocal();
    // Read and execute: FILE_GENERIC_READ | FILE_GENERIC_EXECUTE.
    const std::wstring sddl = std::wstring(owner ? L"O:BA" : L"") + L"D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" +
                              user + L")(A;OICI;0x1200a9;;;BU)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // In the SDDL, P keeps entries from above out of the DACL, AI marks it auto-inherited, and
    // OICI carries each entry down to files and subfolders.
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return UniqueLocal();
    // The conversion allocated the descriptor; UniqueLocal frees it.
    return UniqueLocal(descriptor);
}

}  // namespace

bool RunsElevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    const UniqueKernelHandle owned(token);
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    // A token that cannot be opened or queried reads as not elevated.
    return GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
           elevation.TokenIsElevated != 0;
}

bool MakeProtectedFolder(const std::string& path) {
    // Owned by Administrators when elevated, as the system would make it and as securing it again leaves it.
    const UniqueLocal descriptor = ProtectedDescriptor(RunsElevated());
    if (!descriptor) return false;
    // The attributes only carry the descriptor; FALSE means no handle is made inheritable.
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    // Only the last level is made; when something is already at the path, the call fails with
    // ERROR_ALREADY_EXISTS, which MakeInstallFolder checks for.
    return CreateDirectoryW(shell::Utf16(path).c_str(), &attributes) != FALSE;
}

bool MakeInstallFolder(const std::string& folder) {
    const std::size_t separator = shell::LastSeparator(folder);
    // The parent folders are made first as plain folders; a path with no separator skips this
    // step.
    if (separator != std::string::npos && !unpack::CreateFolderPath(folder.substr(0, separator))) return false;
    // A folder already there counts as made, so a run into an existing folder goes on. Any other
    // failure returns false.
    return MakeProtectedFolder(folder) || (GetLastError() == ERROR_ALREADY_EXISTS && unpack::PathExists(folder));
}

FolderSecurity SecureInstallFolder(const std::string& folder) {
    // The check by path comes before any open, so a run that is not elevated still refuses a link.
    if (IsLink(folder)) return FolderSecurity::Link;
    if (!RunsElevated()) return FolderSecurity::Secured;
    // The folder itself, never what a link there would lead to.
    const UniqueFileHandle handle(CreateFileW(shell::Utf16(folder).c_str(), READ_CONTROL | WRITE_DAC | WRITE_OWNER,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                              nullptr));
    // The handle opens the folder itself, not what a link would lead to, with only the rights to
    // read and rewrite its descriptor.
    BY_HANDLE_FILE_INFORMATION information{};
    if (!handle || !GetFileInformationByHandle(handle.get(), &information)) return FolderSecurity::Failed;
    // A second link check, made through the handle, for a link the check by path did not report.
    if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return FolderSecurity::Link;
    // A file at the folder's path cannot be secured as a folder.
    if (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return FolderSecurity::Failed;
    // Always owned by Administrators here, since only an elevated run gets this far.
    const UniqueLocal descriptor = ProtectedDescriptor(true);
    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL defaulted = FALSE, present = FALSE;
    // SetSecurityInfo takes the owner and DACL as separate pieces, so they are taken out of the
    // built descriptor. A descriptor without a DACL counts as failed.
    if (!descriptor || !GetSecurityDescriptorOwner(descriptor.get(), &owner, &defaulted) ||
        !GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted) || !present)
        return FolderSecurity::Failed;
    // SetSecurityInfo carries the DACL down to everything in the folder. Some systems (Wine) merge the
    // parent's entries into it there, so the folder's own descriptor is then written as it is.
    if (SetSecurityInfo(handle.get(), SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                        owner, nullptr, dacl, nullptr) != ERROR_SUCCESS ||
        !SetKernelObjectSecurity(handle.get(), OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, descriptor.get()))
        return FolderSecurity::Failed;
    // Both writes succeeded, so the folder has the protected owner and DACL.
    return FolderSecurity::Secured;
}

}  // namespace installer
