#include "installer/engine/system/uninstaller_image.h"
#include "services/shell/handle.h"
#include "services/shell/shell.h"
#include "services/unpack/uninstaller_cut.h"

#include <algorithm>
#include "services/shell/wide.h"

// The role of this image, in a section of its own so that the maker finds it
// through the section table: the installer as built, the uninstaller once the
// byte after the tag reads 'U'. Volatile: the build must not fold it.
extern "C" {
__attribute__((section(".tolvrol"), used)) volatile char tolvaneRole[16] = "TolvaneRole:I";
}

namespace installer {

namespace {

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

std::optional<std::string> OwnUninstallerImage() {
    const UniqueFileHandle file(CreateFileW(shell::Utf16(shell::OwnPath()).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    if (!file || !GetFileSizeEx(file.get(), &size)) return std::nullopt;
    // The headers and the section table lie in the first pages; the sections
    // are read only as far as they go, never the data appended after them.
    const std::optional<std::string> head = ReadStart(file.get(), 64 * 1024);
    const std::optional<uint64_t> end = head ? unpack::ImageEnd(*head, static_cast<uint64_t>(size.QuadPart)) : std::nullopt;
    if (!end || SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN) != 0) return std::nullopt;
    const std::optional<std::string> image = ReadStart(file.get(), *end);
    if (!image || image->size() != *end) return std::nullopt;
    return unpack::UninstallerImageOf(*image);
}

bool RunsAsUninstaller() { return tolvaneRole[unpack::kRoleAt] == 'U'; }

}  // namespace installer
