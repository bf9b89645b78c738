#pragma once
// What the window shows of an install run: the status label names the entry
// last unpacked, the bar has the width of the last report and the taskbar
// button its percent. The unpacking
// thread hands each report over and goes on at once; the UI thread shows the
// newest one at display rate, so that a run of many small entries does not
// wait for the screen after each of them.
#include <cstdint>
#include <optional>
#include <string>

namespace installer {

// UI thread, before the unpacking thread starts: nothing handed over yet; the
// display frames begin.
void BeginProgressView();
// UI thread, after the install wait: the frames end, the newest report is
// shown, and an unpacking thread waiting in ShowProgressNow goes on.
void EndProgressView();

// Unpacking thread: the state of one report; returns at once. percent: of the
// unpack, none while the payload is checked.
void HandProgress(const std::string& caption, int32_t width, std::optional<int32_t> percent);
// Unpacking thread: returns once the UI thread has shown and painted the
// newest report (or the view has ended); with a caption, that report first.
void ShowProgressNow();
void ShowProgressNow(const std::string& caption, int32_t width, std::optional<int32_t> percent);

}  // namespace installer
