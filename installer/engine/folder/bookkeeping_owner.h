#pragma once
// Whose bookkeeping an elevated run may act on. A folder that a standard
// user installed into earlier, unelevated, holds a journal and a record owned
// by that user, who could have written anything there: a journal that makes
// the elevated run write chosen bytes into chosen files, a record row that
// makes it delete a file as stale. Re-owning such files would not make their
// contents any less the user's, so an elevated run treats bookkeeping owned by
// anyone but Administrators, SYSTEM or the running user as absent: it deletes
// it, and the caller logs it. A run that is not elevated acts for its user
// alone and reads the bookkeeping as before. The running user's own files are
// trusted: a process of that user could act for it anyway.
// The calling thread must hold the folder's lock.
#include <windows.h>
#include <string>
#include <vector>

#include "installer/engine/run_failure.h"

namespace installer {

// The decision, on the values Windows gives: elevated (TokenIsElevated), the
// file's owner and the running user as SID strings (ConvertSidToStringSid; an
// owner that could not be read is empty). The same decision keeps a payload
// file as unchanged only when its owner is trusted: its CRC-32 can be forged.
bool TrustsOwner(bool elevated, const std::wstring& owner, const std::wstring& user);

// The owner of an open file (opened with READ_CONTROL) as a SID string; empty when it cannot be read.
std::wstring OwnerOf(HANDLE file);

// What an elevated run does before it reads the folder's bookkeeping (nothing
// for one that is not elevated): the data folder, which has a protected DACL
// of its own that securing the install folder leaves, is secured the same way
// unless its owner is trusted (above), so that the user it named cannot change
// the run's journal meanwhile; then the journal, the record and
// the next record, when present and not trusted (above), are deleted, each
// added to dropped. No failure, or what stopped it: LinkInFolder or
// FolderNotSecured for the data folder, FileNotWritten for a file that could
// not be deleted (nothing may read it).
RunFailure TakeOverBookkeeping(const std::string& folder, std::vector<std::string>* dropped);

}  // namespace installer
