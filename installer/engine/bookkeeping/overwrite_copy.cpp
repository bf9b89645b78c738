#include "installer/engine/bookkeeping/overwrite_copy.h"

#include <zlib.h>
#include <array>
#include <vector>

#include "services/shell/wide.h"

namespace installer {

namespace {

uint64_t Ticks(const LARGE_INTEGER& time) { return static_cast<uint64_t>(time.QuadPart); }

}  // namespace

std::string OwnerAndDacl(HANDLE file) {
    // A file's descriptor in a protected folder is a few hundred bytes; a larger one is no file the run made.
    alignas(8) std::array<unsigned char, 2048> buffer;
    DWORD needed = 0;
    if (!GetKernelObjectSecurity(file, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, buffer.data(),
                                 static_cast<DWORD>(buffer.size()), &needed))
        return {};
    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL defaulted = FALSE, present = FALSE;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!GetSecurityDescriptorOwner(buffer.data(), &owner, &defaulted) || !owner ||
        !GetSecurityDescriptorDacl(buffer.data(), &present, &dacl, &defaulted) || !present || !dacl ||
        !GetSecurityDescriptorControl(buffer.data(), &control, &revision))
        return {};  // a null DACL lets everyone in: never equal
    std::string bytes(static_cast<const char*>(owner), GetLengthSid(owner));
    bytes += (control & SE_DACL_PROTECTED) ? 'P' : 'I';
    bytes.append(reinterpret_cast<const char*>(dacl), dacl->AclSize);
    return bytes;
}

std::optional<HeldOverwrite> CopyForOverwrite(const std::string& path, HANDLE copies, uint64_t offset,
                                              const std::string& ownSecurity, bool* copiesFailed) {
    UniqueFileHandle file(CreateFileW(shell::Utf16(path).c_str(), GENERIC_READ | GENERIC_WRITE | READ_CONTROL, 0,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    // The times first: under Wine the type query below moves the last access.
    if (!file || !GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof(basic)) ||
        !GetFileInformationByHandleEx(file.get(), FileStandardInfo, &standard, sizeof(standard)))
        return std::nullopt;
    // Set back only when it moved: the system keeps finer times than it reports.
    const auto leaveAccessTime = [&] {
        FILE_BASIC_INFO now{};
        if (GetFileInformationByHandleEx(file.get(), FileBasicInfo, &now, sizeof(now)) &&
            now.LastAccessTime.QuadPart == basic.LastAccessTime.QuadPart)
            return;
        FILE_BASIC_INFO access{};  // zero: unchanged
        access.LastAccessTime = basic.LastAccessTime;
        (void)SetFileInformationByHandle(file.get(), FileBasicInfo, &access, sizeof(access));
    };
    // Read before its type is known, a pipe could block the run for good.
    if (GetFileType(file.get()) != FILE_TYPE_DISK || standard.Directory || standard.NumberOfLinks != 1 ||
        static_cast<uint64_t>(standard.EndOfFile.QuadPart) > kLargestOverwritten || ownSecurity.empty() ||
        OwnerAndDacl(file.get()) != ownSecurity) {
        leaveAccessTime();
        return std::nullopt;
    }
    HeldOverwrite held;
    held.copied = {offset, 0, 0, basic.FileAttributes, Ticks(basic.CreationTime), Ticks(basic.LastWriteTime),
                   Ticks(basic.LastAccessTime)};
    std::vector<unsigned char> buffer(64 * 1024);
    uLong crc = crc32_z(0, nullptr, 0);
    for (;;) {
        DWORD read = 0, wrote = 0;
        if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) ||
            (read > 0 && (!WriteFile(copies, buffer.data(), read, &wrote, nullptr) || wrote != read))) {
            // Bytes already appended would sit where the next file's are expected.
            *copiesFailed = held.copied.length > 0 || read > 0;
            leaveAccessTime();
            return std::nullopt;
        }
        if (read == 0) break;
        crc = crc32_z(crc, buffer.data(), read);
        held.copied.length += read;
    }
    leaveAccessTime();
    held.copied.crc = static_cast<uint32_t>(crc);
    held.file = std::move(file);
    return held;
}

}  // namespace installer
