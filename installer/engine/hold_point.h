#pragma once
// Points where a test holds a run, to act on it in a state that otherwise
// lasts only an instant. A test program makes the point's two named events
// before the run; the run then signals "held" there and waits for "go".
// Without the events the point costs one failed open and holds nothing.
// Only the test build (TOLVANE_TEST_BUILD) has them: in the shipped one
// HoldAt does nothing and no event name is in the image, so no process of the
// session can stop a run at a chosen moment.
namespace installer {

enum class HoldPoint { BeforeComplete, AfterComplete, BeforeBackupsGo };

void HoldAt(HoldPoint point);

}  // namespace installer
