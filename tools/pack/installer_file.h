#pragma once
// Installers as the tool reads and writes them: the image, its payload record,
// and the one-file or bound installer made from an image and a payload.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/unpack/payload_record.h"

namespace pack {

struct InstallerFile {
    // The file's bytes up to the end of its last section, and the table of
    // long section names (".gnu_debuglink") when it follows alone.
    std::vector<uint8_t> image;
    uint64_t fileSize = 0;
    unpack::ImageLayout layout;
    std::optional<unpack::PayloadRecord> record;  // empty: no record section, or one that does not parse
};

// Whether the file begins like a Windows program.
bool LooksLikeProgram(const std::string& path);

// Empty, with the reason on standard error, when the file is not a PE image.
std::optional<InstallerFile> ReadInstaller(const std::string& path);

// Why this installer cannot be given a payload; empty when it can.
std::string UnfitForPayload(const InstallerFile& installer);

// Where a carried payload of payloadLength bytes goes, after the image, file
// aligned; empty when the output would be over 4 GiB, more than a signature's
// 32-bit fields can cover.
std::optional<uint64_t> CarriedOffset(const InstallerFile& installer, uint64_t payloadLength);

// The digest (see unpack::kDigestChunk) of bytes [offset, offset + length) of
// a file, as the installer computes it; empty when they cannot be read.
std::optional<std::array<uint8_t, 32>> PayloadDigest(const std::string& path, uint64_t offset, uint64_t length);

// Writes out: the image with the record, then, for a carried record, the
// payload file at the record's offset; the PE checksum fixed. Written beside
// out and renamed, so that a failure leaves no output.
bool WriteInstaller(const InstallerFile& installer, const unpack::PayloadRecord& record, const std::string& payload,
                    const std::string& out);

// The size of a file, -1 when it cannot be read.
int64_t FileSize(const std::string& path);

// The folder part of a path ("" or ending in a separator), for the qzr.dat beside an installer.
std::string FolderOf(const std::string& path);

}  // namespace pack
