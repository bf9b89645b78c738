#pragma once
// What the window shows of an install run: the status label names the entry
// last unpacked and the bar has the width of the last report. The unpacking
// thread hands each report over and goes on at once; the UI thread shows the
// newest one at display rate, so that a run of many small entries does not
// wait for the screen after each of them.
#include <cstdint>
#include <string>

namespace installer {

// UI thread, before the unpacking thread starts: nothing handed over yet; the
// display frames begin.
void BeginProgressView();
// UI thread, after the install wait: the frames end, the newest report is
// shown, and an unpacking thread waiting in ShowProgressNow goes on.
void EndProgressView();

// Unpacking thread: the state of one report; returns at once.
void HandProgress(const std::string& caption, int32_t width);
// Unpacking thread: returns once the UI thread has shown and painted the
// newest report (or the view has ended); with a caption, that report first.
void ShowProgressNow();
void ShowProgressNow(const std::string& caption, int32_t width);

}  // namespace installer
