#pragma once
#include <string>

namespace unpack {

// UnsafeName: the entry's name cannot be used here: it reaches outside the
// destination, names a device, it or its destination path is too long, or it
// has no form in the ANSI code page.
// FileInUse: another process has the entry's file open.
enum class Failure {
    None, ArchiveMissing, FolderNotMade, NotAnArchive, EntryUnreadable, UnsafeName, FileNotWritten, FileInUse,
    DataCorrupt
};

// What went wrong in a run whose result is not 1, for the installer's error message.
struct FailureInfo {
    Failure kind = Failure::None;
    std::string path;  // the destination path or folder concerned (the archive for archive faults), ANSI
};

}  // namespace unpack
