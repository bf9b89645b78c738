#pragma once
// The install run that the window and the install without a window share.
// Texts are in UTF-8.
#include "installer/engine/run_failure.h"
#include "installer/engine/run_result.h"
#include "installer/engine/run_stop.h"
#include "services/unpack/unpack.h"
#include <functional>
#include <string>

namespace installer {

// Installs the payload into folder, in these phases:
//  1. locate the payload and log the run's start;
//  2. check a payload bound to the installer by its record, whole, after
//     checking is called, before anything is made (PayloadDamaged);
//  3. take the folder's lock, so that no two installers unpack into one folder
//     at once; another installer's run is logged and waited for, a minute at
//     most (FolderBusy; a lock that cannot be had at all: FolderNotLocked);
//  4. begin (a stop requested before now leaves the folder untouched);
//  5. secure the folder, settle the journal of a run that ended without
//     settling it, and refuse damaged bookkeeping or links in it (guard.h);
//  6. list the entries and refuse a payload that does not fit on the volume;
//  7. begin the transaction: the folder made when missing, the journal opened;
//  8. unpack, logging every entry; the transaction backs up what each replaces;
//  9. commit (the install record written), or roll back a run that failed or
//     was stopped by stop, which leaves the folder as it was; a bound payload
//     that turned out unreadable then ends the run as PayloadDamaged too;
// 10. register a complete install before the lock goes (the uninstaller and
//     its entry in the list of programs; registration gets what failed, empty
//     when nothing did): the next installer into the folder finds it finished;
// 11. call installed, for a complete install only, with *registration set:
//     the caller's steps that the user waits for (the shortcuts, the
//     program's start, the window's close);
// 12. delete the files the run replaced, which nothing needs any more, then
//     let the lock go. A run ended before then leaves them to the next run.
// The result line of the log is the caller's.
InstallResult RunInstall(unpack::Unpacker unpacker, const std::string& folder, std::string* registration,
                         RunFailure* failure, const std::function<void()>& checking = {},
                         RunStop* stop = nullptr, const std::function<void()>& installed = {});

}  // namespace installer
