#pragma once
// The record of an uninstaller that the installer carries: the complete
// uninstall.exe that tolvane-pack made at build time and the publisher signed,
// put after the installer's sections and before its own signature, so that
// the installer's signature covers it. Its record lies in a section of its
// own, beside the payload record, where tolvane-pack finds it through the
// section table and fills it in. Plain bytes in, checked values out.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "services/unpack/payload_record.h"

namespace unpack {

constexpr char kUninstallerSectionName[8] = {'.', 't', 'o', 'l', 'v', 'u', 'n', 'i'};
constexpr std::size_t kUninstallerRecordSize = 64;
// The first bytes of a record, as the installer is built with it.
constexpr std::array<uint8_t, 8> kUninstallerMagic = {'T', 'o', 'l', 'v', 'U', 'n', 'i', 1};

// Bytes [offset, offset + length) of the installer's file; length 0: none
// carried, the installer makes its uninstaller from its own image.
struct UninstallerRecord {
    uint64_t offset = 0;
    uint64_t length = 0;
    std::array<uint8_t, 32> sha256{};  // of the bytes, as kDigestChunk describes
};

// Layout: magic (8), reserved zero (8), offset (8), length (8), SHA-256 (32),
// little-endian. Empty for a block that is not a record: wrong magic, a
// nonzero reserved field, none carried with an offset or a digest, or an
// offset and length that overflow.
std::optional<UninstallerRecord> ParseUninstallerRecord(const uint8_t* bytes, std::size_t size);
std::array<uint8_t, kUninstallerRecordSize> EncodeUninstallerRecord(const UninstallerRecord& record);

// Where the record lies in the bytes of an image in the given form (its
// section's place in that form) and in its file; empty without such a
// section, with two, or with one too small for a record.
struct UninstallerRecordPlace {
    uint64_t at = 0;
    uint64_t fileAt = 0;
};
std::optional<UninstallerRecordPlace> FindUninstallerRecord(const uint8_t* bytes, std::size_t size,
                                                            const ImageLayout& layout, ImageForm form);

// Whether a carried uninstaller lies in a file of fileSize bytes after every
// section and before the certificate table, if any.
bool CarriedUninstallerFits(const UninstallerRecord& record, const ImageLayout& layout, uint64_t fileSize);

}  // namespace unpack
