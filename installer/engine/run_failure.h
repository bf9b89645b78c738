#pragma once
// Why an install run stopped, or why the uninstaller found the install folder
// unfit: one of the unpacker's failures (services/unpack/failure.h), or one
// of the installer's own, which only its bookkeeping and guards find.
#include <string>

#include "services/unpack/failure.h"

namespace installer {

// FolderNotSecured: the install folder's owner and access could not be set.
// BookkeepingDamaged: the installer's journal or record in the folder breaks
// its rules; nothing it names was touched.
// LinkInFolder: a link lies where the run would have gone through it.
enum class InstallerFailure { None, FolderNotSecured, BookkeepingDamaged, LinkInFolder };

// The unpacker's failure kind, path and sizes; when own is set, the installer's
// own failure instead, about path.
struct RunFailure : unpack::FailureInfo {
    InstallerFailure own = InstallerFailure::None;

    bool Failed() const { return own != InstallerFailure::None || kind != unpack::Failure::None; }
};

inline RunFailure UnpackFailure(unpack::Failure kind, std::string path) {
    RunFailure failure;
    failure.kind = kind;
    failure.path = std::move(path);
    return failure;
}

inline RunFailure OwnFailure(InstallerFailure own, std::string path) {
    RunFailure failure;
    failure.own = own;
    failure.path = std::move(path);
    return failure;
}

}  // namespace installer
