#pragma once
// Unpacks a ZIP archive into a folder, one entry after the other, with a
// progress report after each entry and one at the end.
#include <windows.h>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "services/shell/handle.h"
#include "services/unpack/archive_range.h"
#include "services/unpack/failure.h"

namespace unpack {

struct EntryInfo;

// What beforeEntry answers for an entry.
struct EntryAnswer {
    Failure failure = Failure::None;  // not None: the run ends there, reported for the entry's path
    bool keep = false;                // the file at the entry's path already is the entry: it is left as it is
    // Set: the file at the entry's path, open for writing at its start and no longer than the entry, which
    // the entry's data are written into instead of a file created anew. A failed entry leaves it, part
    // written, to the caller, who puts it back.
    UniqueFileHandle into{};
    uint32_t systemError = 0;  // with failure: what Windows answered, as FailureInfo::systemError
};

// The archive unpacker component as the service sees it: the component's window, which must exist
// (IsWindow) for the progress event to be raised, and the raise of its progress event. raiseProgress
// returns the handler's value when a handler ran and returned one, std::nullopt otherwise.
// entryDone, when set, hears of every entry unpacked, with its destination path, whether or not the
// window exists.
struct Unpacker {
    HWND window = nullptr;
    std::function<std::optional<int32_t>(int32_t percent)> raiseProgress;
    std::function<void(const std::string& path)> entryDone;
    // beforeEntry, when set, runs before entry index (counted from 0), read as entry, is written.
    std::function<EntryAnswer(uint32_t index, const EntryInfo& entry)> beforeEntry;
};

// 1: every readable entry unpacked, or stopped by the handler; 0: a failure
// once the archive was found; -1: nothing at the archive path.
int UnpackArchive(const Unpacker& unpacker, const std::string& archivePath, const std::string& destination,
                  FailureInfo* failure = nullptr);

// The same over a range: 1 or 0 as above (the file is there).
int UnpackArchive(const Unpacker& unpacker, const ArchiveRange& archive, const std::string& destination,
                  FailureInfo* failure = nullptr);

}  // namespace unpack
