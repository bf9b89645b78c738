// The installer's payload record, in a section of its own that tolvane-pack
// finds through the section table and fills in. As built it says "no
// record's payload": the qzr.dat beside the installer, unchecked.
#include <cstdint>

#include "services/unpack/payload_record.h"

namespace installer {

// Read through the image's section table, never by name: used keeps it.
__attribute__((section(".tolvpay"), used)) extern const uint8_t kPayloadRecordSpace[unpack::kRecordSize] = {
    unpack::kRecordMagic[0], unpack::kRecordMagic[1], unpack::kRecordMagic[2], unpack::kRecordMagic[3],
    unpack::kRecordMagic[4], unpack::kRecordMagic[5], unpack::kRecordMagic[6], unpack::kRecordMagic[7]};

}  // namespace installer
