/*
 * Cuts an installer image at the end of its last section and checks whether a file is that cut.
 * LayoutOf is the shared gate: each public function reads the headers through it and gets nothing
 * when the section count, the table's place or the sections' end does not fit. UninstallerImageOf
 * builds the cut by clearing the checksum, the certificate entry and an out-of-range symbol table
 * field, then turning the role byte to 'U'. IsUninstallerOf builds that cut from the installer and
 * compares it with the file after clearing the same signing fields in the file.
 */
#include "services/unpack/uninstaller_cut.h"

#include <algorithm>

#include "services/unpack/payload_record.h"

namespace unpack {

namespace {

// Compared as exactly these 8 bytes with no terminator, against the name field at the start of
// each section header.
constexpr char kRoleSection[8] = {'.', 't', 'o', 'l', 'v', 'r', 'o', 'l'};
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kMaxSections = 96;  // the loader's own limit

uint32_t Read32(const std::string& bytes, uint64_t at) {
    uint32_t value = 0;
    // Little-endian: bytes 01 02 03 04 at `at` give 0x04030201, since the highest byte is shifted
    // in first.
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}
void Clear(std::string& bytes, uint64_t at, std::size_t count) { std::fill_n(bytes.begin() + at, count, '\0'); }

// The payload tool's reader of the headers, with what cutting the image needs
// on top: a section table the loader would take, inside the headers, and
// sections that lie inside the file.
std::optional<ImageLayout> LayoutOf(const std::string& head, uint64_t fileSize) {
    const std::optional<ImageLayout> layout =
        ReadImageLayout(reinterpret_cast<const uint8_t*>(head.data()), head.size(), ImageForm::File);
    // The section table must end inside the headers: a table at 0x178 with 5 sections of 40 bytes
    // needs headersSize of at least 0x178 + 200 = 0x240.
    if (!layout || layout->sectionCount == 0 || layout->sectionCount > kMaxSections ||
        layout->headersSize < layout->sectionTableAt + layout->sectionCount * kSectionHeaderSize ||
        layout->sectionsEnd > fileSize)
        return std::nullopt;
    return layout;
}

}  // namespace

std::optional<uint64_t> ImageEnd(const std::string& head, uint64_t fileSize) {
    const std::optional<ImageLayout> layout = LayoutOf(head, fileSize);
    if (!layout) return std::nullopt;
    return layout->sectionsEnd;
}

std::optional<std::string> UninstallerImageOf(const std::string& file) {
    const std::optional<ImageLayout> layout = LayoutOf(file, file.size());
    if (!layout) return std::nullopt;
    const uint64_t end = layout->sectionsEnd;
    std::string image = file.substr(0, end);
    Clear(image, layout->checksumAt, 4);
    if (layout->certificateEntryAt != 0) Clear(image, layout->certificateEntryAt, 8);
    // A symbol table at or past the cut would point outside the uninstaller, so the 8 bytes at
    // symbolTableFieldAt are zeroed.
    if (layout->symbolTableAt >= end) Clear(image, layout->symbolTableFieldAt, 8);
    for (uint32_t i = 0; i < layout->sectionCount; ++i) {
        const uint64_t header = layout->sectionTableAt + i * kSectionHeaderSize;
        // Only the first section with the role name is used; if its contents do not hold the tag,
        // the search ends with nothing instead of trying a later one.
        if (image.compare(header, sizeof(kRoleSection), kRoleSection, sizeof(kRoleSection)) != 0) continue;
        const uint64_t size = Read32(image, header + 16), offset = Read32(image, header + 20);
        // The section must be longer than the 12-byte tag, so that the byte after it is its own,
        // and that byte must lie before the cut. Section data at 0x5000 put 'U' at 0x500C.
        if (size <= kRoleAt || offset + kRoleAt >= end || image.compare(offset, kRoleAt, kRoleTag) != 0)
            return std::nullopt;
        image[offset + kRoleAt] = 'U';
        return image;
    }
    return std::nullopt;
}

bool IsSigned(const std::string& file) {
    const std::optional<ImageLayout> layout = LayoutOf(file, file.size());
    return layout && layout->certificateAt != 0;
}

bool IsUninstallerOf(const std::string& file, const std::string& installerFile) {
    const std::optional<std::string> made = UninstallerImageOf(installerFile);
    const std::optional<ImageLayout> layout = LayoutOf(file, file.size());
    // The file's own last section must end exactly where the cut made from the installer does.
    if (!made || !layout || layout->sectionsEnd != made->size()) return false;
    // What signing changes: the checksum, the certificate table entry, and the table after the image.
    std::string unsigned_ = file.substr(0, made->size());
    Clear(unsigned_, layout->checksumAt, 4);
    if (layout->certificateEntryAt != 0) Clear(unsigned_, layout->certificateEntryAt, 8);
    // The role byte and the symbol table field are not cleared here: the file must already hold
    // them as the cut made them.
    if (unsigned_ != *made) return false;
    // Unsigned: nothing at all may follow the image.
    if (layout->certificateAt == 0) return file.size() == made->size();
    const uint64_t tableEnd = uint64_t{layout->certificateAt} + layout->certificateSize;
    // Signed: the table starts 0 to 7 bytes after the image, with only zero bytes between, and
    // ends exactly at the file's end. A 0x3A05-byte image with its table at 0x3A08 leaves 3 zero
    // bytes. tableEnd is summed in 64 bits.
    return layout->certificateAt >= made->size() && layout->certificateAt - made->size() < 8 &&
           std::all_of(file.begin() + static_cast<std::ptrdiff_t>(made->size()),
                       file.begin() + static_cast<std::ptrdiff_t>(layout->certificateAt), [](char c) { return c == 0; }) &&
           tableEnd == file.size();
}

}  // namespace unpack
