#pragma once
// What a failed install run, or a step after it, tells the user and the log.
#include "installer/engine/run_result.h"
#include "installer/engine/run_failure.h"
#include <cstdint>
#include <string>

namespace installer {

// What failed, with the path concerned: one line, for the error box and the log.
std::string InstallFailureReason(InstallResult result, const RunFailure& failure);

// The reason, then the code and the system's text of what Windows answered,
// for the log; the reason alone when systemError is 0.
std::string WithSystemError(const std::string& reason, uint32_t systemError);

// The log's line for a failed run: its reason, with what Windows answered.
std::string InstallFailureLogLine(InstallResult result, const RunFailure& failure);

// The error box's text for a run that ended with this result.
std::string InstallErrorText(InstallResult result, const RunFailure& failure);

// The reasons of the steps after unpacking, which only the log reports, with
// what Windows answered.
std::string ShortcutFailureReason(const std::string& linkPath, uint32_t systemError);
std::string ProgramStartFailureReason(const std::string& program, uint32_t systemError);

}  // namespace installer
