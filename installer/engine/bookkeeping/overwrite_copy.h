#pragma once
// Replacing a file by writing over it in place, with its earlier bytes copied
// first into the run's copies file. An overwrite costs the wineserver a third
// of the requests of a rename into a backup followed by a new file, and leaves
// no backup to delete; but it keeps the file's identity, so it is taken only
// where a new file would be no different: a file with one name (a hard link
// planted in the folder would carry the write outside it), whose owner and
// DACL are those of a file the run makes itself (a file planted by another
// user would stay theirs), and small enough that copying its bytes costs less
// than the rename's requests. Any other file is moved into a backup.
#include <windows.h>
#include <cstdint>
#include <optional>
#include <string>

#include "installer/engine/bookkeeping/journal.h"
#include "services/shell/handle.h"

namespace installer {

// Larger files are moved into a backup: copying a quarter of a megabyte and
// making it durable costs about what a rename's extra requests do.
constexpr uint64_t kLargestOverwritten = 256 * 1024;

// The owner and the DACL of an open file (opened with READ_CONTROL), as bytes
// that are equal for equal descriptors; empty when they cannot be read.
std::string OwnerAndDacl(HANDLE file);

// A file copied and held open for its overwrite: opened for reading and
// writing, shared with nobody, so that nothing changes it between the copy and
// the write.
struct HeldOverwrite {
    UniqueFileHandle file;
    CopiedFile copied;  // where its bytes went, their CRC-32, and its attributes and times
};

// Opens the file at path and, when it may be written over in place (one name,
// on the disk, security equal to ownSecurity), appends its bytes to copies at
// offset; the file's last-access time is left as it was. Nothing when it may
// not, or cannot be opened or read: the caller then moves it into a backup,
// where the reason for a failure is found again. copiesFailed is set when a
// write to copies failed, which leaves copies unusable for the run.
std::optional<HeldOverwrite> CopyForOverwrite(const std::string& path, HANDLE copies, uint64_t offset,
                                              const std::string& ownSecurity, bool* copiesFailed);

}  // namespace installer
