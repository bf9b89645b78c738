#include "services/unpack/entry_walk.h"

#include <vector>

#include "services/unpack/entry_path.h"

namespace unpack {

WalkEnd WalkEntries(unzFile archive, const std::string& archiveName, const std::string& destination,
                    const EntryVisitor& visit) {
    WalkEnd end;
    // The counting pass keeps what it read: the unpacking pass only moves on.
    std::vector<EntryInfo> entries;
    while (std::optional<EntryInfo> entry = ReadEntryInfo(archive, end.total)) {
        entries.push_back(std::move(*entry));
        ++end.total;
    }
    const uint64_t declared = DeclaredEntryCount(archive);

    for (uint32_t i = 0;; ++i) {
        if (i == end.total || !MoveToEntry(archive, i)) {
            // An unreadable entry before the declared end loses the entries
            // after it, which must not pass for success.
            if (i < declared) end.failure = {Failure::EntryUnreadable, archiveName};
            return end;
        }
        const EntryInfo& entry = entries[i];
        const EntryPath path = FormEntryPath(destination, entry);
        if (!path.usable) {
            end.failure = {Failure::UnsafeName, path.path};
            return end;
        }
        const Failure fault = visit(EntryStep{i, end.total, entry, path.path}, end.stopped);
        if (fault != Failure::None) end.failure = {fault, path.path};
        if (fault != Failure::None || end.stopped) return end;
    }
}

int32_t ProgressPercent(uint32_t done, uint32_t total) {
    return total == 0 ? 0 : static_cast<int32_t>(static_cast<double>(done) / static_cast<double>(total) * 100.0);
}

}  // namespace unpack
