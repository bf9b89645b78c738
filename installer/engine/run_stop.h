#pragma once
// The one thing a close shares with a running install: where the run is.
#include <atomic>

namespace installer {

// How the window stops a run it no longer shows. The run begins to change the
// folder only after it holds the folder's lock; a stop requested before then
// leaves the folder untouched and needs no waiting, one requested after it
// lets the run end its entry and undo it, and the caller waits for that. Once
// every entry is written, the run decides in one step that it is complete: a
// stop requested after that lets it finish, and the caller waits for it too.
class RunStop {
public:
    // The run, once it holds the lock: false when a stop came first.
    bool Begin() { return Move(kWaiting, kChanging); }
    // The run, before it commits: true when it is complete now, false when a stop came first.
    bool Complete() { return Move(kChanging, kComplete); }
    bool Requested() const { return phase_ == kStoppedEarly || phase_ == kStopped; }
    // The caller: true when the run is changing the folder, or has decided that it is complete, and must
    // be waited for.
    bool Request() {
        int phase = phase_;
        while (phase == kWaiting || phase == kChanging)
            if (phase_.compare_exchange_weak(phase, phase == kWaiting ? kStoppedEarly : kStopped))
                return phase == kChanging;
        return phase == kComplete;
    }

private:
    static constexpr int kWaiting = 0, kChanging = 1, kComplete = 2, kStoppedEarly = 3, kStopped = 4;
    bool Move(int from, int to) { return phase_.compare_exchange_strong(from, to); }
    std::atomic<int> phase_{kWaiting};
};

}  // namespace installer
