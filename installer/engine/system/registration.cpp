/*
 * Writes the per-user entry in the list of installed programs and the uninstaller it names, and
 * removes that entry again. RegisterUninstaller writes the uninstaller image, flushed and
 * committed, before the entry, so the entry never names an uninstaller that is not yet on disk.
 * WriteEntry sets every value under product::kUninstallKey in HKEY_CURRENT_USER.
 * RemoveRegistration deletes that key only when its InstallLocation matches the folder, ignoring
 * case.
 */
#include "installer/engine/system/registration.h"
#include "installer/engine/bookkeeping/durable_file.h"
#include "services/shell/handle.h"
#include "services/shell/wide.h"
#include "installer/engine/bookkeeping/record.h"
#include "installer/engine/system/uninstaller_image.h"
#include "installer/engine/system/version_resource.h"
#include "installer/product.h"
#include "installer/texts.h"

#include <windows.h>
#include <cstdio>

namespace installer {

namespace {

using UniqueKey = UniqueHandle<HKEY, RegCloseKey, 0>;

bool SetText(HKEY key, const char* name, const std::string& value) {
    const std::wstring wide = shell::Utf16(value);
    // The size counts the ending zero: "abc" takes (3 + 1) * 2 = 8 bytes.
    return RegSetValueExW(key, shell::Utf16(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                          static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool SetNumber(HKEY key, const char* name, DWORD value) {
    return RegSetValueExW(key, shell::Utf16(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

std::string Today() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char date[16];
    (void)std::snprintf(date, sizeof date, "%04u%02u%02u", now.wYear, now.wMonth, now.wDay);
    return date;
}

// What the install takes on the disk, in KB rounded up, as the list shows it.
DWORD EstimatedKilobytes(const std::string& folder, uint64_t uninstallerSize) {
    // Without a readable install record, only the uninstaller's size counts.
    uint64_t bytes = uninstallerSize;
    if (const auto items = ReadInstallRecord(folder))
        for (const RecordedItem& item : *items) bytes += item.size;
    // 1,025 bytes round up to 2 KB.
    const uint64_t kilobytes = (bytes + 1023) / 1024;
    // A size too large for a DWORD is stored as MAXDWORD.
    return kilobytes > MAXDWORD ? MAXDWORD : static_cast<DWORD>(kilobytes);
}

bool WriteEntry(const std::string& folder, const std::string& program, uint64_t uninstallerSize) {
    HKEY created = nullptr;
    // Opens the key when it exists and creates it when it does not, with the right to set values
    // only.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, shell::Utf16(product::kUninstallKey).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &created, nullptr) != ERROR_SUCCESS)
        return false;
    const UniqueKey key(created);
    // The quotes keep a folder with spaces as one path.
    const std::string uninstaller = "\"" + folder + "\\" + product::kUninstallerFile + "\"";
    // The && stops at the first write that fails, and the values after it are not written.
    bool written = SetText(key.get(), "DisplayName", product::kName) &&
                   SetText(key.get(), "Publisher", product::kPublisher) &&
                   SetText(key.get(), "DisplayIcon", program) && SetText(key.get(), "InstallLocation", folder) &&
                   SetText(key.get(), "InstallDate", Today()) &&
                   SetNumber(key.get(), "EstimatedSize", EstimatedKilobytes(folder, uninstallerSize)) &&
                   SetText(key.get(), "UninstallString", uninstaller) &&
                   SetText(key.get(), "QuietUninstallString", uninstaller + " /S") &&
                   SetNumber(key.get(), "NoModify", 1) && SetNumber(key.get(), "NoRepair", 1);
    // A reinstall of a program without a version must not keep the old one's.
    const std::optional<std::string> version = ProgramFileVersion(program);
    if (version) {
        written = written && SetText(key.get(), "DisplayVersion", *version);
    } else {
        // A missing value already is what the removal aims for, so it counts as success.
        const LSTATUS removed = RegDeleteValueW(key.get(), L"DisplayVersion");
        written = written && (removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND);
    }
    return written;
}

// The entry's InstallLocation; empty when there is no entry or no such value.
std::string RegisteredFolder() {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, shell::Utf16(product::kUninstallKey).c_str(), 0, KEY_QUERY_VALUE, &opened) !=
        ERROR_SUCCESS)
        return {};
    const UniqueKey key(opened);
    wchar_t value[MAX_PATH + 1] = L"";
    // The size leaves room for one more wchar_t, used for the zero written below.
    DWORD type = 0, size = MAX_PATH * sizeof(wchar_t);
    if (RegQueryValueExW(key.get(), L"InstallLocation", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    value[size / sizeof(wchar_t)] = L'\0';  // a stored value need not end in a zero
    return shell::Utf8(value);
}

}  // namespace

std::string RegisterUninstaller(const std::string& folder, const std::string& programFile) {
    const std::string uninstaller = folder + "\\" + product::kUninstallerFile;
    const std::optional<std::string> image = OwnUninstallerImage();
    // The reason names the uninstaller's path.
    if (!image || !WriteFlushedFile(uninstaller, *image) || !CommitFlushedFile(uninstaller))
        return texts::kUninstallerNotWritten + uninstaller;
    // The image's size counts in the estimated size, because the uninstaller lies in the folder
    // too.
    if (!WriteEntry(folder, folder + "\\" + programFile, image->size()))
        return texts::kRegistryNotWritten + std::string(product::kUninstallKey);
    return {};
}

bool RemoveRegistration(const std::string& folder) {
    const std::string registered = RegisteredFolder();
    // With no entry, or an entry of another folder, nothing is removed and the call succeeds.
    if (registered.empty() || !shell::EqualIgnoringCase(registered, folder)) return true;
    const LSTATUS removed = RegDeleteKeyW(HKEY_CURRENT_USER, shell::Utf16(product::kUninstallKey).c_str());
    return removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND;
}

}  // namespace installer
