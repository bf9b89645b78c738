#include "installer/engine/uninstaller_image.h"
#include "services/shell/handle.h"
#include "services/shell/shell.h"

#include <algorithm>
#include <cstring>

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
constexpr uint32_t kSecurityEntry = 4;    // IMAGE_DIRECTORY_ENTRY_SECURITY

uint32_t Read16(const std::string& bytes, uint64_t at) {
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}
uint32_t Read32(const std::string& bytes, uint64_t at) { return Read16(bytes, at) | Read16(bytes, at + 2) << 16; }
void Clear(std::string& bytes, uint64_t at, std::size_t count) { std::fill_n(bytes.begin() + at, count, '\0'); }

// Where the headers' fields are, each checked to lie inside the bytes at hand.
struct Layout {
    uint64_t fileHeader = 0;      // PointerToSymbolTable at +8, NumberOfSymbols at +12
    uint64_t checksum = 0;        // CheckSum of the optional header
    uint64_t securityEntry = 0;   // 0: the optional header has no such entry
    uint64_t sections = 0;        // the section table
    uint32_t sectionCount = 0;
    uint64_t end = 0;             // headers and sections
};

std::optional<Layout> LayoutOf(const std::string& head, uint64_t fileSize) {
    if (head.size() < 0x40 || head[0] != 'M' || head[1] != 'Z') return std::nullopt;
    Layout layout;
    const uint64_t pe = Read32(head, 0x3C);
    if (pe + 24 > head.size() || head.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return std::nullopt;
    layout.fileHeader = pe + 4;
    layout.sectionCount = Read16(head, pe + 6);
    const uint64_t optional = pe + 24, optionalSize = Read16(head, pe + 20);
    if (optional + optionalSize > head.size() || optionalSize < 68) return std::nullopt;
    const uint32_t magic = Read16(head, optional);
    if (magic != 0x10B && magic != 0x20B) return std::nullopt;
    const uint64_t countAt = optional + (magic == 0x10B ? 92 : 108);
    const uint64_t directories = countAt + 4;
    layout.checksum = optional + 64;
    if (directories <= optional + optionalSize && Read32(head, countAt) > kSecurityEntry &&
        directories + (kSecurityEntry + 1) * 8 <= optional + optionalSize)
        layout.securityEntry = directories + kSecurityEntry * 8;
    layout.sections = optional + optionalSize;
    if (layout.sectionCount == 0 || layout.sectionCount > kMaxSections ||
        layout.sections + layout.sectionCount * kSectionHeaderSize > head.size())
        return std::nullopt;
    const uint64_t headersSize = Read32(head, optional + 60);
    if (headersSize < layout.sections + layout.sectionCount * kSectionHeaderSize) return std::nullopt;
    layout.end = headersSize;
    for (uint32_t i = 0; i < layout.sectionCount; ++i) {
        const uint64_t header = layout.sections + i * kSectionHeaderSize;
        const uint64_t size = Read32(head, header + 16), offset = Read32(head, header + 20);
        if (size != 0) layout.end = std::max(layout.end, offset + size);
    }
    if (layout.end > fileSize) return std::nullopt;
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
    const std::optional<Layout> layout = LayoutOf(head, fileSize);
    if (!layout) return std::nullopt;
    return layout->end;
}

std::optional<std::string> UninstallerImageOf(const std::string& file) {
    const std::optional<Layout> layout = LayoutOf(file, file.size());
    if (!layout) return std::nullopt;
    std::string image = file.substr(0, layout->end);
    Clear(image, layout->checksum, 4);
    if (layout->securityEntry != 0) Clear(image, layout->securityEntry, 8);
    if (Read32(image, layout->fileHeader + 8) >= layout->end) Clear(image, layout->fileHeader + 8, 8);
    for (uint32_t i = 0; i < layout->sectionCount; ++i) {
        const uint64_t header = layout->sections + i * kSectionHeaderSize;
        if (image.compare(header, sizeof(kRoleSection), kRoleSection, sizeof(kRoleSection)) != 0) continue;
        const uint64_t size = Read32(image, header + 16), offset = Read32(image, header + 20);
        if (size <= kRoleAt || offset + kRoleAt >= layout->end || image.compare(offset, kRoleAt, kRoleTag) != 0)
            return std::nullopt;
        image[offset + kRoleAt] = 'U';
        return image;
    }
    return std::nullopt;
}

std::optional<std::string> OwnUninstallerImage() {
    const UniqueFileHandle file(CreateFileA(shell::OwnPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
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
