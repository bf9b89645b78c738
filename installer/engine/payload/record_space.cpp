// The installer's payload record, in a section of its own that tolvane-pack
// finds through the section table and fills in. As built it says "no
// record's payload": the qzr.dat beside the installer, unchecked.
#include <cstdint>

#include "services/unpack/payload_record.h"

// Read through the image's section table, never by name: used keeps it from
// the compiler, and the link names it as a root (installer/CMakeLists.txt)
// to keep it from --gc-sections.
extern "C" __attribute__((section(".tolvpay"), used)) const uint8_t tolvane_payload_record[unpack::kRecordSize] = {
    unpack::kRecordMagic[0], unpack::kRecordMagic[1], unpack::kRecordMagic[2], unpack::kRecordMagic[3],
    unpack::kRecordMagic[4], unpack::kRecordMagic[5], unpack::kRecordMagic[6], unpack::kRecordMagic[7]};
