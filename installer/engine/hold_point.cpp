/*
 * In the test build, stops a run at a chosen point: HoldAt opens that point's pair of named
 * events, signals one and waits on the other. In the shipped build HoldAt is empty.
 */
#include "installer/engine/hold_point.h"

#ifdef TOLVANE_TEST_BUILD
#include <windows.h>

#include "services/shell/handle.h"
#endif

namespace installer {

#ifdef TOLVANE_TEST_BUILD
namespace {

struct PointEvents {
    const wchar_t* held;
    const wchar_t* go;
};

// In the order of HoldPoint.
constexpr PointEvents kPoints[] = {
    {L"TolvaneHold.BeforeComplete.held", L"TolvaneHold.BeforeComplete.go"},
    {L"TolvaneHold.AfterComplete.held", L"TolvaneHold.AfterComplete.go"},
    {L"TolvaneHold.BeforeBackupsGo.held", L"TolvaneHold.BeforeBackupsGo.go"},
};

}  // namespace

void HoldAt(HoldPoint point) {
    // kPoints is indexed by the enum's value, so its rows must stay in the order of HoldPoint's
    // members.
    const PointEvents& events = kPoints[static_cast<int>(point)];
    const UniqueKernelHandle held(OpenEventW(EVENT_MODIFY_STATE, FALSE, events.held));
    const UniqueKernelHandle go(OpenEventW(SYNCHRONIZE, FALSE, events.go));
    // If either event cannot be opened, no test is waiting and the run goes on at once.
    if (!held || !go) return;
    (void)SetEvent(held.get());
    (void)WaitForSingleObject(go.get(), INFINITE);
}
#else
void HoldAt(HoldPoint) {}
#endif

}  // namespace installer
