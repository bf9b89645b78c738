#pragma once
// The uninstaller that a publisher built with tolvane-pack, signed, and had
// the installer carry (services/unpack/uninstaller_record.h): read from the
// installer's own file and held against the installer's record, whose
// signature covers both. Written byte for byte as uninstall.exe, it keeps the
// publisher's signature, which an uninstaller cut at install time cannot have.
#include <string>

namespace installer {

struct CarriedUninstaller {
    enum class State { None, Intact, Damaged } state = State::None;
    std::string image;  // Intact: the uninstaller's bytes
};

// None: the installer carries none (or was built before it could); Damaged:
// its record does not read, or the bytes are missing, cut short or differ.
CarriedUninstaller ReadCarriedUninstaller();

}  // namespace installer
