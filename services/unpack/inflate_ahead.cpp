#include "services/unpack/inflate_ahead.h"

#include <algorithm>
#include <utility>

namespace unpack {

namespace {

class Locked {
public:
    explicit Locked(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
    ~Locked() { ReleaseSRWLockExclusive(&lock_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    SRWLOCK& lock_;
};

constexpr std::size_t kSpares = 2;

Piece DataPiece(std::unique_ptr<char[]> bytes, std::size_t size, bool last, Failure fault = Failure::None) {
    Piece piece;
    piece.kind = Piece::Kind::Data;
    piece.bytes = std::move(bytes);
    piece.size = size;
    piece.last = last;
    piece.fault = fault;
    return piece;
}

}  // namespace

InflateAhead::InflateAhead(PayloadReader& reader, std::string destination)
    : reader_(reader), destination_(std::move(destination)) {
    thread_.reset(CreateThread(nullptr, 0, Work, this, 0, nullptr));
}

InflateAhead::~InflateAhead() {
    {
        Locked locked(lock_);
        abandoned_ = true;
    }
    WakeAllConditionVariable(&drained_);
    WakeAllConditionVariable(&answered_);
    if (thread_) (void)WaitForSingleObject(thread_.get(), INFINITE);
}

DWORD WINAPI InflateAhead::Work(void* self) {
    static_cast<InflateAhead*>(self)->Walk();
    return 0;
}

void InflateAhead::Walk() {
    Piece walked;
    walked.kind = Piece::Kind::Walked;
    walked.end = reader_.Walk(destination_, [&](const EntryStep& step, bool& stop) {
        Piece piece;
        piece.index = step.index;
        piece.total = step.total;
        piece.entry = step.entry;
        piece.path = step.path;
        const bool file = !step.entry.IsFolder();
        {
            Locked locked(lock_);
            piece.ahead = file && wanted_;
        }
        const bool ahead = piece.ahead;
        // An abandoned run fails the next push, if not this one.
        if (!Push(std::move(piece)))
            stop = true;
        else if (file && (ahead || Wanted(step.index)))
            stop = !Inflate(step.entry);
        return Failure::None;
    });
    (void)Push(std::move(walked));
}

// The current entry's data, in pieces; false when the run was abandoned.
bool InflateAhead::Inflate(const EntryInfo& entry) {
    if (!reader_.OpenData()) return Push(DataPiece(nullptr, 0, true, Failure::DataCorrupt));
    // One byte more than a small entry needs: its end shows in its one piece.
    const std::size_t room = entry.uncompressedSize < kPieceBytes ? static_cast<std::size_t>(entry.uncompressedSize) + 1
                                                                  : kPieceBytes;
    const auto fresh = [&] {
        if (room == kPieceBytes) {
            Locked locked(lock_);
            if (!spares_.empty()) {
                std::unique_ptr<char[]> spare = std::move(spares_.back());
                spares_.pop_back();
                return spare;
            }
        }
        return std::make_unique_for_overwrite<char[]>(room);
    };
    auto bytes = fresh();
    std::size_t filled = 0;
    uint64_t total = 0;
    int read;
    while ((read = reader_.ReadData(bytes.get() + filled, static_cast<unsigned>(room - filled))) > 0) {
        filled += static_cast<std::size_t>(read);
        total += static_cast<uint64_t>(read);
        if (filled < room) continue;
        Piece piece = DataPiece(std::move(bytes), filled, false);
        piece.whole = room == kPieceBytes;
        if (!Push(std::move(piece))) {
            (void)reader_.CloseData();
            return false;
        }
        bytes = fresh();
        filled = 0;
    }
    Failure fault = read < 0 || total != entry.uncompressedSize ? Failure::DataCorrupt : Failure::None;
    if (const Failure closed = reader_.CloseData(); closed != Failure::None) fault = closed;
    Piece piece = DataPiece(std::move(bytes), filled, true, fault);
    piece.whole = room == kPieceBytes;
    return Push(std::move(piece));
}

void InflateAhead::Reuse(std::unique_ptr<char[]> bytes) {
    Locked locked(lock_);
    if (spares_.size() < kSpares) spares_.push_back(std::move(bytes));
}

bool InflateAhead::Push(Piece piece) {
    {
        Locked locked(lock_);
        while (!abandoned_ && !pieces_.empty() &&
               (pieces_.size() >= kAheadPieces || bytes_ + piece.size > kAheadBytes))
            (void)SleepConditionVariableSRW(&drained_, &lock_, INFINITE, 0);
        if (abandoned_) return false;
        bytes_ += piece.size;
        pieces_.push_back(std::move(piece));
    }
    WakeConditionVariable(&filled_);
    return true;
}

// A full buffer wakes the inflater again only once it has drained to half:
// it then fills the room in one go, where a wake for every piece taken would
// cost both threads a sleep and a wake for every entry.
Piece InflateAhead::Next() {
    Piece piece;
    bool room;
    {
        Locked locked(lock_);
        while (pieces_.empty()) (void)SleepConditionVariableSRW(&filled_, &lock_, INFINITE, 0);
        piece = std::move(pieces_.front());
        pieces_.pop_front();
        bytes_ -= piece.size;
        room = pieces_.size() <= kAheadPieces / 2 && bytes_ <= kAheadBytes / 2;
    }
    if (room) WakeConditionVariable(&drained_);
    return piece;
}

// Waits for the answer for entry index: true when it wants the data, false
// when not or when the run is abandoned.
bool InflateAhead::Wanted(uint32_t index) {
    Locked locked(lock_);
    while (!abandoned_ && decided_ <= index) (void)SleepConditionVariableSRW(&answered_, &lock_, INFINITE, 0);
    return !abandoned_ && wanted_;
}

void InflateAhead::Decide(uint32_t index, bool wanted) {
    {
        Locked locked(lock_);
        decided_ = index + 1;
        wanted_ = wanted;
    }
    WakeConditionVariable(&answered_);
}

}  // namespace unpack
