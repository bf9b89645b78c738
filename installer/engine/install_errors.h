#pragma once
#include "services/unpack/unpack.h"
#include <string>

namespace installer {

// A run's result when the install folder's lock could not be taken (the
// failure's path is the folder).
constexpr int kFolderNotLocked = -2;
// A run's result when the payload bound to the installer is missing, cut
// short or changed: nothing was written.
constexpr int kPayloadDamaged = -3;

// What failed, with the path concerned: one line, for the error box and the log.
std::string InstallFailureReason(int result, const unpack::FailureInfo& failure);

// The error box's text for a run that ended with this result.
std::string InstallErrorText(int result, const unpack::FailureInfo& failure);

// The reasons of the steps after unpacking, which only an install without
// window reports.
std::string ShortcutFailureReason(const std::string& linkPath);
std::string ProgramStartFailureReason(const std::string& program);

}  // namespace installer
