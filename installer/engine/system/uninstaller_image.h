#pragma once
// The uninstaller is this program's own image without anything appended to
// it: cut at the end of its last section, which drops a carried payload and a
// signature whatever their layout, and marked so that it runs as the
// uninstaller. Every header field is checked against the bytes at hand.
#include <cstdint>
#include <optional>
#include <string>

namespace installer {

// The number of bytes that the headers and the sections take, from the first
// bytes of the file (at least its headers and section table) and the file's
// size; std::nullopt when they are not a PE image that fits the file.
std::optional<uint64_t> ImageEnd(const std::string& head, uint64_t fileSize);

// The uninstaller made from a whole image as the file holds it (sections and
// anything after them): cut at ImageEnd, the certificate table entry, the
// checksum and a symbol table beyond the cut cleared, the role marked.
// std::nullopt when the image is malformed or carries no role section.
std::optional<std::string> UninstallerImageOf(const std::string& file);

// The uninstaller made from the running program's own file; std::nullopt when
// it cannot be read or made.
std::optional<std::string> OwnUninstallerImage();

// True when this program is a marked uninstaller.
bool RunsAsUninstaller();

}  // namespace installer
