/*
 * Estimates whether the payload's files fit: it asks the free space on the folder's deepest
 * existing parent, rounds each file up to the volume's cluster size, and sums with saturation at
 * UINT64_MAX.
 */
#include "installer/engine/folder/disk_space.h"

#include <windows.h>

#include "services/shell/wide.h"

namespace installer {

namespace {

// The folder, or the deepest parent of it that exists, ending in "\".
std::string DeepestExisting(std::string folder) {
    for (;;) {
        if (folder.empty() || folder.back() != '\\') folder += '\\';
        // Stops at the first level that exists or at three characters; "D:\a\b" that does not
        // exist climbs to "D:\a\", then to "D:\".
        if (GetFileAttributesW(shell::Utf16(folder).c_str()) != INVALID_FILE_ATTRIBUTES || folder.size() <= 3)
            return folder;
        folder.pop_back();
        const std::size_t parent = folder.rfind('\\');
        // A name without any separator comes back with one appended.
        if (parent == std::string::npos) return folder + '\\';
        folder.resize(parent);
    }
}

uint64_t ClusterSize(const std::string& folder) {
    wchar_t root[MAX_PATH];
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    if (!GetVolumePathNameW(shell::Utf16(folder).c_str(), root, MAX_PATH) ||
        !GetDiskFreeSpaceW(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
        return 1;
    const uint64_t size = static_cast<uint64_t>(sectorsPerCluster) * bytesPerSector;
    return size == 0 ? 1 : size;
}

}  // namespace

std::optional<SpaceShortfall> FindSpaceShortfall(const std::string& folder,
                                                 const std::vector<unpack::ListedEntry>& entries) {
    const std::string existing = DeepestExisting(folder);
    ULARGE_INTEGER freeToCaller, total, totalFree;
    if (!GetDiskFreeSpaceExW(shell::Utf16(existing).c_str(), &freeToCaller, &total, &totalFree)) return std::nullopt;
    const uint64_t cluster = ClusterSize(existing);
    SpaceShortfall space{0, freeToCaller.QuadPart};
    // Sizes come from the payload: a lying one must not wrap the sum around.
    constexpr uint64_t kMost = UINT64_MAX;
    for (const unpack::ListedEntry& entry : entries) {
        if (entry.folder) continue;
        // A 5000-byte file on 4096-byte clusters takes 8192; a size within one cluster of the
        // maximum saturates instead of wrapping.
        const uint64_t rounded = entry.size > kMost - cluster ? kMost : (entry.size + cluster - 1) / cluster * cluster;
        space.needed = rounded > kMost - space.needed ? kMost : space.needed + rounded;
    }
    // Needing exactly the free space still counts as fitting.
    if (space.needed <= space.available) return std::nullopt;
    return space;
}

}  // namespace installer
