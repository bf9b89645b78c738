// The record of an uninstaller the installer carries, in a section of its own
// that tolvane-pack finds through the section table and fills in. As built it
// says "none carried": the uninstaller is made from the installer's own image.
#include <cstdint>

#include "services/unpack/uninstaller_record.h"

// Read through the image's section table, never by name: used keeps it from
// the compiler, and the link names it as a root (installer/CMakeLists.txt).
extern "C" __attribute__((section(".tolvuni"), used)) const uint8_t tolvane_uninstaller_record[unpack::kUninstallerRecordSize] = {
    unpack::kUninstallerMagic[0], unpack::kUninstallerMagic[1], unpack::kUninstallerMagic[2], unpack::kUninstallerMagic[3],
    unpack::kUninstallerMagic[4], unpack::kUninstallerMagic[5], unpack::kUninstallerMagic[6], unpack::kUninstallerMagic[7]};
