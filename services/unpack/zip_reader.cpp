/*
 * Adapts a minizip unzFile to PayloadReader: Walk hands the archive and its name to WalkEntries,
 * and each entry's data are opened, read and closed through minizip's current file.
 */
#include "services/unpack/payload_reader.h"

namespace unpack {

namespace {

class Zip final : public PayloadReader {
public:
    Zip(unzFile archive, std::string name) : archive_(archive), name_(std::move(name)) {}

    WalkEnd Walk(const std::string& destination, const EntryVisitor& visit) override {
        return WalkEntries(archive_, name_, destination, visit);
    }
    bool OpenData() override { return unzOpenCurrentFile(archive_) == UNZ_OK; }
    int ReadData(char* to, unsigned room) override { return unzReadCurrentFile(archive_, to, room); }
    // minizip compares the CRC-32 only when the data came to their full size.
    Failure CloseData() override {
        // Only a CRC mismatch becomes DataCorrupt; any other close result, error or not, gives
        // None.
        return unzCloseCurrentFile(archive_) == UNZ_CRCERROR ? Failure::DataCorrupt : Failure::None;
    }

private:
    unzFile archive_;
    std::string name_;
};

}  // namespace

std::unique_ptr<PayloadReader> ZipReader(unzFile archive, std::string archiveName) {
    return std::make_unique<Zip>(archive, std::move(archiveName));
}

}  // namespace unpack
