#pragma once
// The uninstaller is the installer's own image without anything appended to
// it: cut at the end of its last section, which drops a carried payload and a
// signature whatever their layout, and marked so that it runs as the
// uninstaller. The installer makes it at install time; tolvane-pack makes the
// same at build time, for the publisher to sign. Plain bytes in and out, so
// that it builds everywhere. Every header field is checked against the bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace unpack {

// The role section holds this tag, then 'I' in the installer as built and 'U'
// in an uninstaller.
inline constexpr char kRoleTag[] = "TolvaneRole:";
inline constexpr std::size_t kRoleAt = sizeof(kRoleTag) - 1;

// The number of bytes that the headers and the sections take, from the first
// bytes of the file (at least its headers and section table) and the file's
// size; std::nullopt when they are not a PE image that fits the file.
std::optional<uint64_t> ImageEnd(const std::string& head, uint64_t fileSize);

// The uninstaller made from a whole image as the file holds it (sections and
// anything after them): cut at ImageEnd, the certificate table entry, the
// checksum and a symbol table beyond the cut cleared, the role marked.
// std::nullopt when the image is malformed or carries no role section.
std::optional<std::string> UninstallerImageOf(const std::string& file);

// Whether file is the uninstaller made from installerFile, signed or not: its
// bytes are that image's, but for the checksum and the certificate table
// entry, followed by nothing but a certificate table (after 8-byte padding).
bool IsUninstallerOf(const std::string& file, const std::string& installerFile);

// Whether file is signed: it has a certificate table.
bool IsSigned(const std::string& file);

}  // namespace unpack
