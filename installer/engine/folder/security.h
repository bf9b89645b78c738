#pragma once
// Who may change the install folder. A folder made at a drive's root inherits
// the root's entries, which on a default volume let every local user change
// what is in it; an elevated run that trusted such a folder would act for any
// of them. So the folder, and the installer's bookkeeping folder in it, get a
// protected DACL: SYSTEM, Administrators and the installing user have full
// control, Users read and execute, and nothing is inherited from above.
#include <string>

namespace installer {

// How securing an existing install folder ended.
enum class FolderSecurity { Secured, Link, Failed };

// True when the process runs with an elevated token.
bool RunsElevated();

// The running user's SID as a string ("S-1-5-21-..."); empty when the token cannot tell it.
std::wstring RunningUserSid();

// Makes the folder's last level with the protected DACL, owned by
// Administrators when the run is elevated; false when it cannot be made
// (GetLastError tells why; ERROR_ALREADY_EXISTS when something is there).
bool MakeProtectedFolder(const std::string& path);

// Makes the install folder with the protected DACL, the missing folders above
// it as plain ones; false when it cannot be made.
bool MakeInstallFolder(const std::string& folder);

// Before anything in an existing install folder is read: a link there is
// refused; an elevated run makes Administrators the folder's owner and gives
// it the protected DACL, which the system carries down to everything in it.
// A run that is not elevated leaves the descriptor as it is: it could not set
// it, and the folder's files are then no more than its own user's.
FolderSecurity SecureInstallFolder(const std::string& folder);

}  // namespace installer
