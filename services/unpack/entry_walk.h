#pragma once
// The reading half of an unpack run: the counting pass, then each entry in
// turn with its destination path. Free of Windows calls: the same code reads
// payloads on Linux, where it is exercised with hostile input.
#include <cstdint>
#include <functional>
#include <string>

#include "services/unpack/archive.h"
#include "services/unpack/entry_info.h"
#include "services/unpack/failure.h"
#include "services/unpack/name_rules.h"

namespace unpack {

// One entry reached by the walk; it is the archive's current entry.
struct EntryStep {
    uint32_t index;
    uint32_t total;  // the entries the counting pass found
    const EntryInfo& entry;
    const std::string& path;  // its destination path, usable
};

// Unpacks one entry: Failure::None to go on; setting stop ends the walk after it.
using EntryVisitor = std::function<Failure(const EntryStep& step, bool& stop)>;

struct WalkEnd {
    uint32_t total = 0;
    bool stopped = false;  // the visitor asked to stop
    FailureInfo failure;   // kind None: every entry visited, or stopped
};

// Fails with EntryUnreadable (path: archiveName) when fewer entries can be read
// than the archive declares, with UnsafeName when a name has no usable
// destination path, and with the visitor's failure.
WalkEnd WalkEntries(unzFile archive, const std::string& archiveName, const std::string& destination,
                    const EntryVisitor& visit);

// The percent a report shows for done of total: truncated, 0 when total is 0.
int32_t ProgressPercent(uint32_t done, uint32_t total);

}  // namespace unpack
