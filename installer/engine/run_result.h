#pragma once
// How an install run ended: what the window, the install without a window
// and the log make of it. The first three keep the unpacker's meaning.
namespace installer {

enum class InstallResult : int {
    // Every entry unpacked, the run committed and registered.
    Installed = 1,
    // Stopped (the window closed), or failed once the payload was found: the
    // folder is as it was, and the failure says why.
    NotInstalled = 0,
    // Nothing at the payload's path.
    NoPayload = -1,
    // The install folder's lock could not be taken (the failure's path is the folder).
    FolderNotLocked = -2,
    // The payload bound to the installer is missing, cut short or changed, or
    // matches its record yet cannot be read: nothing was written, or all was undone.
    PayloadDamaged = -3,
    // Another process held the install folder's lock for the whole bounded wait: nothing was written.
    FolderBusy = -4,
};

}  // namespace installer
