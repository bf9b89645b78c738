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
// NoMemory: the payload's decoder could not get the memory its window needs.
enum class Failure {
    None, ArchiveMissing, FolderNotMade, NotAnArchive, EntryUnreadable, UnsafeName, FileNotWritten, FileInUse,
    DataCorrupt, NoSpace, Stopped, Refused, NoMemory
};

// What went wrong in a run whose result is not 1, for the installer's error message.
struct FailureInfo {
    Failure kind = Failure::None;
    std::string path;  // the destination path or folder concerned (the archive for archive faults), UTF-8
    uint64_t needed = 0, available = 0;  // NoSpace: bytes
    // What Windows answered to the call that failed (a GetLastError value or an HRESULT); 0 when the
    // failure is a rule of the run's own (a damaged archive, a name refused), not a refusal by Windows.
    uint32_t systemError = 0;
};

}  // namespace unpack
