/*
 * Reads the file version from a module's version resource. ProgramFileVersion loads a program file
 * only as data and image resource, so none of its code runs, and passes the module to
 * ModuleVersion, which finds the resource, checks its size and the fixed part's signature, and
 * formats the four 16-bit version parts as text.
 */
#include "installer/engine/system/version_resource.h"
#include "services/shell/handle.h"
#include <cstdio>
#include <cstring>
#include "services/shell/wide.h"

namespace installer {

std::optional<std::string> ModuleVersion(HMODULE module) {
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16));  // RT_VERSION
    const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* bytes = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
    // VS_VERSIONINFO: three WORDs and the key "VS_VERSION_INFO" in UTF-16,
    // padded to 40 bytes, then the fixed part.
    constexpr DWORD kFixedAt = 40;
    // The resource must reach past the fixed part, or the copy below would read beyond it.
    if (!bytes || SizeofResource(module, found) < kFixedAt + sizeof(VS_FIXEDFILEINFO)) return std::nullopt;
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, bytes + kFixedAt, sizeof(fixed));
    if (fixed.dwSignature != 0xFEEF04BD) return std::nullopt;
    char text[48];
    (void)std::snprintf(text, sizeof(text), "%u.%u.%u.%u", unsigned{HIWORD(fixed.dwFileVersionMS)},
                        unsigned{LOWORD(fixed.dwFileVersionMS)}, unsigned{HIWORD(fixed.dwFileVersionLS)},
                        unsigned{LOWORD(fixed.dwFileVersionLS)});
    return text;
}

std::optional<std::string> ProgramFileVersion(const std::string& path) {
    using UniqueModule = UniqueHandle<HMODULE, FreeLibrary, 0>;
    const UniqueModule module(
        LoadLibraryExW(shell::Utf16(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!module) return std::nullopt;
    return ModuleVersion(module.get());
}

}  // namespace installer
