#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "services/shell/handle.h"
#include "services/unpack/entry_times.h"
#include "services/unpack/failure.h"

namespace unpack {

// The file an entry's data are written into: created at path with the entry's
// attributes (an existing read-only, hidden or system file is replaced too);
// once whole, it gets the entry's times and normal attributes. An entry that
// fails leaves nothing of itself at path, unless the caller gave the file: the
// caller, who kept its earlier bytes, then puts it back.
class EntryFile {
public:
    // Failure::None, FileInUse (another process has the file open) or
    // FileNotWritten (not created). given, when set, is the file at path
    // already open for writing at its start: the data go into it as they are.
    Failure Create(const std::string& path, uint32_t attributes, UniqueFileHandle given = {});
    // The next bytes of the data; false when the write failed.
    bool Write(const char* bytes, std::size_t size);
    // What Windows answered to the Create or Write that failed.
    uint32_t Error() const { return error_; }
    // All data written: the entry's times and normal attributes, then the file is closed.
    void Finish(const EntryTimes& times);
    // After a failure: the part written goes, though the entry's attributes
    // may make it read-only; a given file is closed and left to its giver.
    void Discard();

private:
    std::wstring path_;
    UniqueFileHandle file_;
    uint32_t error_ = 0;
    bool given_ = false;
};

}  // namespace unpack
