/*
 * Decides which bookkeeping an elevated run trusts by comparing owners, as SID strings, with
 * Administrators, SYSTEM and the running user. TakeOverBookkeeping first secures an untrusted data
 * folder, then deletes each untrusted journal, record or next record, listing it in dropped.
 * Owners are read through an opened handle, so a link at the path is not followed.
 */
#include "installer/engine/folder/bookkeeping_owner.h"
#include "installer/engine/bookkeeping/data_folder.h"
#include "installer/engine/folder/security.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "services/shell/handle.h"
#include "services/shell/shell.h"
#include "services/shell/wide.h"
#include "services/unpack/folder_path.h"

namespace installer {

namespace {

// Well-known SIDs of the Administrators group and of SYSTEM, compared as strings.
constexpr wchar_t kAdministrators[] = L"S-1-5-32-544";
constexpr wchar_t kSystem[] = L"S-1-5-18";

// The owner of the file itself (never of what a link there leads to); empty when it cannot be read.
std::wstring FileOwner(const std::string& path) {
    // Opening the reparse point itself, with backup semantics so folders open too, reads the
    // link's own owner; READ_CONTROL is all GetSecurityInfo needs.
    const UniqueFileHandle file(CreateFileW(shell::Utf16(path).c_str(), READ_CONTROL,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return file ? OwnerOf(file.get()) : std::wstring();
}

}  // namespace

std::wstring OwnerOf(HANDLE file) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return {};
    // owner points into this descriptor, so the descriptor is freed only after the conversion
    // below.
    const UniqueLocal freed(descriptor);
    LPWSTR text = nullptr;
    if (!owner || !ConvertSidToStringSidW(owner, &text)) return {};
    const UniqueLocal freedText(text);
    return text;
}

bool TrustsOwner(bool elevated, const std::wstring& owner, const std::wstring& user) {
    if (!elevated) return true;
    // When elevated, an owner that could not be read is never trusted.
    return !owner.empty() && (owner == kAdministrators || owner == kSystem || owner == user);
}

RunFailure TakeOverBookkeeping(const std::string& folder, std::vector<std::string>* dropped) {
    if (!RunsElevated()) return {};
    const std::wstring user = RunningUserSid();
    if (const std::string data = InstallDataFolder(folder); unpack::PathExists(data)) {
        if (!TrustsOwner(true, FileOwner(data), user)) {
            switch (SecureInstallFolder(data)) {
            case FolderSecurity::Secured: break;
            case FolderSecurity::Link: return OwnFailure(InstallerFailure::LinkInFolder, data);
            case FolderSecurity::Failed: return OwnFailure(InstallerFailure::FolderNotSecured, data);
            }
        }
    }
    // An absent file is skipped; an untrusted one is listed before its deletion, so dropped names
    // it even when the deletion fails.
    for (const std::string& path : {JournalPath(folder), RecordPath(folder), NewRecordPath(folder)}) {
        if (GetFileAttributesW(shell::Utf16(path).c_str()) == INVALID_FILE_ATTRIBUTES ||
            TrustsOwner(true, FileOwner(path), user))
            continue;
        dropped->push_back(path);
        if (!shell::DeleteFileClearingReadOnly(path)) return UnpackFailure(unpack::Failure::FileNotWritten, path);
    }
    return {};
}

}  // namespace installer
