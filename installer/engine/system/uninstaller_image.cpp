#include "installer/engine/system/uninstaller_image.h"
#include "services/shell/handle.h"
#include "services/shell/shell.h"
#include "services/unpack/payload_record.h"

#include <algorithm>
#include <cstring>
#include "services/shell/wide.h"

// The role of this image, in a section of its own so that the maker finds it
// through the section table: the installer as built, the uninstaller once the
// byte after the tag reads 'U'. Volatile: the build must not fold it.
extern "C" {
__attribute__((section(".tolvrol"), used)) volatile char tolvaneRole[16] = "TolvaneRole:I";
}

namespace installer {

namespace {

constexpr char kRoleSection[8] = {'.', 't', 'o', 'l', 'v', 'r', 'o', 'l'};
constexpr char kRoleTag[] = "TolvaneRole:";
constexpr std::size_t kRoleAt = sizeof(kRoleTag) - 1;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kMaxSections = 96;  // the loader's own limit

uint32_t Read32(const std::string& bytes, uint64_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}
void Clear(std::string& bytes, uint64_t at, std::size_t count) { std::fill_n(bytes.begin() + at, count, '\0'); }

// The payload tool's reader of the headers, with what cutting the image needs
// on top: a section table the loader would take, inside the headers, and
// sections that lie inside the file.
std::optional<unpack::ImageLayout> LayoutOf(const std::string& head, uint64_t fileSize) {
    const std::optional<unpack::ImageLayout> layout =
        unpack::ReadImageLayout(reinterpret_cast<const uint8_t*>(head.data()), head.size(), unpack::ImageForm::File);
    if (!layout || layout->sectionCount == 0 || layout->sectionCount > kMaxSections ||
        layout->headersSize < layout->sectionTableAt + layout->sectionCount * kSectionHeaderSize ||
        layout->sectionsEnd > fileSize)
        return std::nullopt;
    return layout;
}

// The file's first `count` bytes, or fewer when it is shorter.
std::optional<std::string> ReadStart(HANDLE file, uint64_t count) {
    std::string bytes(count, '\0');
    std::size_t have = 0;
    while (have < bytes.size()) {
        DWORD read = 0;
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - have, 1u << 20));
        if (!ReadFile(file, bytes.data() + have, ask, &read, nullptr)) return std::nullopt;
        if (read == 0) break;
        have += read;
    }
    bytes.resize(have);
    return bytes;
}

}  // namespace

std::optional<uint64_t> ImageEnd(const std::string& head, uint64_t fileSize) {
    const std::optional<unpack::ImageLayout> layout = LayoutOf(head, fileSize);
    if (!layout) return std::nullopt;
    return layout->sectionsEnd;
}

std::optional<std::string> UninstallerImageOf(const std::string& file) {
    const std::optional<unpack::ImageLayout> layout = LayoutOf(file, file.size());
    if (!layout) return std::nullopt;
    const uint64_t end = layout->sectionsEnd;
    std::string image = file.substr(0, end);
    Clear(image, layout->checksumAt, 4);
    if (layout->certificateEntryAt != 0) Clear(image, layout->certificateEntryAt, 8);
    if (layout->symbolTableAt >= end) Clear(image, layout->symbolTableFieldAt, 8);
    for (uint32_t i = 0; i < layout->sectionCount; ++i) {
        const uint64_t header = layout->sectionTableAt + i * kSectionHeaderSize;
        if (image.compare(header, sizeof(kRoleSection), kRoleSection, sizeof(kRoleSection)) != 0) continue;
        const uint64_t size = Read32(image, header + 16), offset = Read32(image, header + 20);
        if (size <= kRoleAt || offset + kRoleAt >= end || image.compare(offset, kRoleAt, kRoleTag) != 0)
            return std::nullopt;
        image[offset + kRoleAt] = 'U';
        return image;
    }
    return std::nullopt;
}

std::optional<std::string> OwnUninstallerImage() {
    const UniqueFileHandle file(CreateFileW(shell::Utf16(shell::OwnPath()).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    if (!file || !GetFileSizeEx(file.get(), &size)) return std::nullopt;
    // The headers and the section table lie in the first pages; the sections
    // are read only as far as they go, never the data appended after them.
    const std::optional<std::string> head = ReadStart(file.get(), 64 * 1024);
    const std::optional<uint64_t> end = head ? ImageEnd(*head, static_cast<uint64_t>(size.QuadPart)) : std::nullopt;
    if (!end || SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN) != 0) return std::nullopt;
    const std::optional<std::string> image = ReadStart(file.get(), *end);
    if (!image || image->size() != *end) return std::nullopt;
    return UninstallerImageOf(*image);
}

bool RunsAsUninstaller() { return tolvaneRole[kRoleAt] == 'U'; }

}  // namespace installer
