#pragma once
#include <cstdint>
#include <string>

namespace unpack {

// UnsafeName: the entry's name cannot be used here: it reaches outside the
// destination, names a device, it or its destination path is too long, or it
// does not decode (neither valid code page 936 nor, flagged, valid UTF-8).
// FileInUse: another process has the entry's file open.
// NoSpace: the payload does not fit on the volume (found before the run).
// Stopped: the caller's beforeEntry stopped the run.
// Refused: the caller's beforeEntry refused the entry, for a reason of its own,
// which the caller keeps.
enum class Failure {
    None, ArchiveMissing, FolderNotMade, NotAnArchive, EntryUnreadable, UnsafeName, FileNotWritten, FileInUse,
    DataCorrupt, NoSpace, Stopped, Refused
};

// What went wrong in a run whose result is not 1, for the installer's error message.
struct FailureInfo {
    Failure kind = Failure::None;
    std::string path;  // the destination path or folder concerned (the archive for archive faults), UTF-8
    uint64_t needed = 0, available = 0;  // NoSpace: bytes
};

}  // namespace unpack
