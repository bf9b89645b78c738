/*
 * Checks shell::StartThread, with and without handing back the thread handle. It also checks
 * shell::RunOnThreads, which must start the routine on every thread at once and return only after
 * all have ended. CountCall records in Calls how many copies ran at the same time.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>

#include "services/shell/handle.h"
#include "services/shell/shell.h"

namespace {

// The exit code is the DWORD the parameter points at; the test waits for the thread, so value
// outlives it.
DWORD WINAPI ReturnParameter(void* parameter) {
    return *static_cast<DWORD*>(parameter);
}

DWORD WINAPI SignalEvent(void* event) {
    (void)SetEvent(static_cast<HANDLE>(event));
    return 0;
}

TEST(StartThread, GivesTheOpenHandleWhenAskedFor) {
    DWORD value = 4711;
    HANDLE handle = nullptr;
    ASSERT_TRUE(shell::StartThread(ReturnParameter, &value, &handle));
    const UniqueKernelHandle thread(handle);
    ASSERT_TRUE(thread);
    ASSERT_EQ(WaitForSingleObject(thread.get(), 5000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    ASSERT_TRUE(GetExitCodeThread(thread.get(), &exitCode));
    EXPECT_EQ(exitCode, 4711u);
}

TEST(StartThread, RunsOnWithoutAHandle) {
    const UniqueKernelHandle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(shell::StartThread(SignalEvent, event.get()));
    EXPECT_EQ(WaitForSingleObject(event.get(), 5000), WAIT_OBJECT_0);
}

struct Calls {
    std::atomic<int> count{0};
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    HANDLE allStarted;
    int expected;
};

// Counts itself, and waits (briefly) for the others, so that helpers that ran one after the other show.
DWORD WINAPI CountCall(void* parameter) {
    Calls& calls = *static_cast<Calls*>(parameter);
    const int now = ++calls.running;
    // Raises mostAtOnce to now unless a larger count is already there; a failed
    // compare_exchange_weak reloads most and tries again.
    for (int most = calls.mostAtOnce; now > most && !calls.mostAtOnce.compare_exchange_weak(most, now);) {
    }
    // The last copy to count sets the manual-reset event and frees all of them. Copies run one
    // after another each wait out the 5 s timeout instead, which leaves mostAtOnce below expected.
    if (++calls.count == calls.expected) (void)SetEvent(calls.allStarted);
    (void)WaitForSingleObject(calls.allStarted, 5000);
    --calls.running;
    return 0;
}

TEST(RunOnThreads, RunsTheRoutineOnceOnEachThreadAtOnceAndWaitsForAll) {
    for (const int threads : {0, 1, 2, 4}) {
        const UniqueKernelHandle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
        Calls calls;
        calls.allStarted = event.get();
        // Zero threads still runs the routine once.
        calls.expected = std::max(threads, 1);
        ASSERT_TRUE(shell::RunOnThreads(CountCall, &calls, threads)) << threads;
        EXPECT_EQ(calls.count, calls.expected) << threads;
        EXPECT_EQ(calls.mostAtOnce, calls.expected) << threads;
        EXPECT_EQ(calls.running, 0) << threads;
    }
}

}  // namespace
