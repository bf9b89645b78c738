#pragma once
// What a failed install run, or a step after it, tells the user and the log.
#include "installer/engine/run_result.h"
#include "installer/engine/run_failure.h"
#include <string>

namespace installer {

// What failed, with the path concerned: one line, for the error box and the log.
std::string InstallFailureReason(InstallResult result, const RunFailure& failure);

// The error box's text for a run that ended with this result.
std::string InstallErrorText(InstallResult result, const RunFailure& failure);

// The reasons of the steps after unpacking, which only an install without
// window reports.
std::string ShortcutFailureReason(const std::string& linkPath);
std::string ProgramStartFailureReason(const std::string& program);

}  // namespace installer
