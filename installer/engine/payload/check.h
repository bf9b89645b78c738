#pragma once
// Where the payload of this installer is, and the check of a payload bound to
// the installer by its record (carried inside it, or the qzr.dat beside it):
// the whole payload read once and its SHA-256 compared, before anything is
// written. The checked file stays open without write sharing, so the bytes
// unpacked are the bytes checked.
#include <optional>
#include <string>

#include "services/shell/handle.h"
#include "services/unpack/unpack.h"

namespace installer {

struct PayloadPlace {
    std::string path;       // the file: qzr.dat beside the installer, or the installer itself
    bool recorded = false;  // the record binds it: it is checked
};

// From the installer's own record. An installer without one takes the qzr.dat
// beside it, unchecked; a record that cannot be read is a damaged installer.
PayloadPlace LocatePayload();

struct CheckedPayload {
    UniqueFileHandle file;
    unpack::ArchiveRange range;
};

// The recorded payload opened and checked; empty when it is missing, cut
// short, longer than recorded, or does not match the record.
std::optional<CheckedPayload> OpenCheckedPayload(const PayloadPlace& place);

}  // namespace installer
