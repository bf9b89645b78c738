#pragma once
// The steps of an install that the window's run and the install without a
// window share. Texts are in the ANSI code page; a step's failure comes back
// as the reason to report, empty when the step succeeded.
#include "services/unpack/unpack.h"
#include <functional>
#include <string>

namespace installer {

// Unpacks the payload into the folder, made first when missing, while this
// thread holds the folder's lock, so that no two installers unpack into one
// folder at once. A payload bound to the installer by its record is checked
// whole first, after checking is called, before anything is made. Logs the
// run's start, a wait for another installer and every entry; the result line
// is the caller's. Returns the unpacker's result (1, 0, -1), kPayloadDamaged
// or kFolderNotLocked.
int UnpackPayload(unpack::Unpacker unpacker, const std::string& folder, unpack::FailureInfo* failure,
                  const std::function<void()>& checking = {});

// The desktop shortcut named by shortcutName, to folder + "\" + programFile.
std::string WriteShortcut(const std::string& folder, const std::string& programFile);

// Starts folder + "\" + programFile with a normal window, from the own folder.
std::string StartInstalledProgram(const std::string& folder, const std::string& programFile);

}  // namespace installer
