#pragma once
// The entries of a payload and their data, as one thread reads them in
// order: a ZIP through minizip, or the solid stream (solid_reader.h). The
// unpack above it (inflate_ahead, the checks of tolvane-pack) is the same for both.
#include <memory>
#include <string>

#include "services/unpack/archive.h"
#include "services/unpack/entry_walk.h"

namespace unpack {

class PayloadReader {
public:
    virtual ~PayloadReader() = default;
    // The entries in turn, as WalkEntries (entry_walk.h) walks a ZIP: each
    // with its usable destination path, or the walk's failure.
    virtual WalkEnd Walk(const std::string& destination, const EntryVisitor& visit) = 0;
    // Inside visit, the current file entry's data: OpenData, then ReadData
    // until it gives 0 (the end) or less (unreadable), then CloseData:
    // Failure::None, or why the data cannot be had (DataCorrupt when they fail
    // their check). A file whose data are not read is passed over.
    virtual bool OpenData() = 0;
    virtual int ReadData(char* to, unsigned room) = 0;
    virtual Failure CloseData() = 0;
};

// The entries of an open ZIP, named archiveName in failures; archive must outlive the reader.
std::unique_ptr<PayloadReader> ZipReader(unzFile archive, std::string archiveName);

}  // namespace unpack
