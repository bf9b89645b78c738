/*
 * Starts threads for the services, either one thread whose handle is handed back or closed, or a
 * group of helpers that run one routine beside the calling thread, which then waits for every
 * helper to end.
 */
#include <vector>

#include "services/shell/handle.h"
#include "services/shell/shell.h"

namespace shell {

bool StartThread(LPTHREAD_START_ROUTINE routine, void* parameter, HANDLE* handleOut) {
    DWORD threadId;
    UniqueKernelHandle thread(CreateThread(nullptr, 0, routine, parameter, 0, &threadId));
    const bool started = static_cast<bool>(thread);
    if (handleOut != nullptr) *handleOut = thread.release();
    return started;
}

bool RunOnThreads(LPTHREAD_START_ROUTINE routine, void* parameter, std::size_t threads) {
    std::vector<UniqueKernelHandle> helpers;
    // With threads at 4, three helpers start and the caller runs the fourth; 0 or 1 runs the
    // routine on the caller alone, and a helper that fails to start is skipped.
    for (std::size_t i = 1; i < threads; ++i) {
        UniqueKernelHandle helper(CreateThread(nullptr, 0, routine, parameter, 0, nullptr));
        if (helper) helpers.push_back(std::move(helper));
    }
    (void)routine(parameter);
    // Each helper uses the parameter until it ends: wait for every one.
    bool ended = true;
    for (const UniqueKernelHandle& helper : helpers)
        if (WaitForSingleObject(helper.get(), INFINITE) != WAIT_OBJECT_0) ended = false;
    return ended;
}

}  // namespace shell
