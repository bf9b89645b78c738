#pragma once
// The reading half of an unpack run on a thread of its own: it walks the
// payload, unpacks and checks each file entry's data, and hands everything
// over in the walk's order to the thread that writes, through a bounded
// buffer. So the next entries inflate while the current one is written.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "services/shell/handle.h"
#include "services/unpack/payload_reader.h"

namespace unpack {

// Inflated data waiting in the buffer come to at most kAheadBytes; a larger
// entry streams through it in pieces of at most kPieceBytes. With the piece
// being inflated and the one being written, the data in memory stay below
// kAheadBytes + 2 * kPieceBytes whatever the entries' sizes, and with the
// spare pieces kept for reuse below kAheadBytes + 4 * kPieceBytes.
constexpr std::size_t kAheadBytes = std::size_t{4} << 20;
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
// Entries without data (folders, small files) are bounded by number.
constexpr std::size_t kAheadPieces = 1024;

struct Piece {
    enum class Kind { Entry, Data, Walked };
    Kind kind = Kind::Entry;
    // Entry: the walk's next entry. A file's data follow when they were
    // inflated ahead of the writer's answer (ahead), or when the answer wants them.
    uint32_t index = 0;
    uint32_t total = 0;  // the entries the walk's counting pass found
    EntryInfo entry;
    std::string path;
    bool ahead = false;
    // Data: the next bytes of the current file entry. The last piece has last
    // set and tells whether the data checked out: fault None, or DataCorrupt
    // (unreadable, cut short or failing their CRC-32).
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    bool last = false;
    bool whole = false;  // bytes hold kPieceBytes: once written, they go back to Reuse
    Failure fault = Failure::None;
    // Walked: the walk is over, as end says; nothing follows.
    WalkEnd end;
};

class InflateAhead {
public:
    // reader is the inflating thread's alone until this is destroyed.
    InflateAhead(PayloadReader& reader, std::string destination);
    // Makes the thread give up, and waits for it.
    ~InflateAhead();
    InflateAhead(const InflateAhead&) = delete;
    InflateAhead& operator=(const InflateAhead&) = delete;

    // False when the thread could not be started: nothing will come.
    bool Started() const { return static_cast<bool>(thread_); }
    // The next piece, waiting for it.
    Piece Next();
    // The writer's answer for file entry index, after its Entry piece: whether
    // it writes the data.
    void Decide(uint32_t index, bool wanted);
    // A written piece's bytes of kPieceBytes, for the next large entry: a new
    // megabyte costs the system a fresh mapping and its pages each time.
    void Reuse(std::unique_ptr<char[]> bytes);

private:
    static DWORD WINAPI Work(void* self);
    void Walk();
    bool Inflate(const EntryInfo& entry);
    bool Push(Piece piece);
    bool Wanted(uint32_t index);

    PayloadReader& reader_;
    std::string destination_;

    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE filled_ = CONDITION_VARIABLE_INIT;   // a piece came, for the writer
    CONDITION_VARIABLE drained_ = CONDITION_VARIABLE_INIT;   // room, for the inflater
    CONDITION_VARIABLE answered_ = CONDITION_VARIABLE_INIT;  // an answer, for the inflater
    std::deque<Piece> pieces_;
    std::size_t bytes_ = 0;  // data bytes in pieces_
    std::vector<std::unique_ptr<char[]>> spares_;  // at most kSpares
    bool abandoned_ = false;
    // The answers come in the entries' order: decided_ is one past the entry
    // answered last, wanted_ that answer. A file entry is inflated ahead of its
    // answer when the last answer wanted its entry (a first install writes
    // every file); else its answer is waited for (a reinstall keeps most).
    uint32_t decided_ = 0;
    bool wanted_ = true;

    UniqueKernelHandle thread_;
};

}  // namespace unpack
