/*
 * Reads a solid payload's entries and their data from an ArchiveSource in one forward pass.
 * OpenSolidReader parses the header and index and hands them to Solid, whose FrameDecoder decodes
 * the single Zstandard frame from the byte after the index. Solid::Walk visits the entries in
 * index order, and the visitor pulls the current file's bytes through ReadData, which keeps a
 * running CRC-32 and a count of bytes left. Whatever the visitor leaves is decoded and checked
 * before the next entry, since the frame can only be read in order. After the last entry, the
 * frame must end exactly at the source's end.
 */
#include "services/unpack/solid_reader.h"

#include <zlib.h>
#include <zstd/zstd.h>
#include <zstd/zstd_errors.h>

#include <algorithm>

#include "services/unpack/entry_path.h"
#include "services/unpack/solid_format.h"

namespace unpack {

namespace {

struct FreeDecoder {
    void operator()(ZSTD_DCtx* decoder) const { (void)ZSTD_freeDCtx(decoder); }
};

// The frame's decoded bytes, asked for in the amounts the entries need.
class FrameDecoder {
public:
    FrameDecoder(ArchiveSource& source, uint64_t frameAt) : source_(source), readAt_(frameAt) {
        // A decoder that cannot be made or limited leaves decoder_ empty, and Decode then reports
        // NoMemory.
        decoder_.reset(ZSTD_createDCtx());
        if (decoder_ && ZSTD_isError(ZSTD_DCtx_setParameter(decoder_.get(), ZSTD_d_windowLogMax, kSolidWindowLogMax)))
            decoder_.reset();
        // in_ holds one refill of compressed bytes; inAt_ and inEnd_ mark its unconsumed part.
        in_.resize(ZSTD_DStreamInSize());
    }

    // Failure::None when size bytes were decoded into to; EntryUnreadable (the
    // frame is damaged, cut short or ends first) or NoMemory otherwise.
    Failure Decode(char* to, std::size_t size) {
        if (!decoder_) return Failure::NoMemory;
        ZSTD_outBuffer out{to, size, 0};
        // A Step may fill only part of out, so it repeats until exactly size bytes are written.
        while (out.pos < size) {
            if (ended_) return Failure::EntryUnreadable;  // the frame ended before the index's data
            if (const Failure fault = Step(out); fault != Failure::None) return fault;
        }
        return Failure::None;
    }

    // After the last entry: the frame ends there, with nothing decoded beyond and no byte after it.
    bool EndsHere() {
        // A one-byte output probes for data past the last entry: any byte decoded here means the
        // frame holds more than the index accounts for.
        char extra = 0;
        ZSTD_outBuffer out{&extra, 1, 0};
        while (!ended_ && out.pos == 0)
            if (!decoder_ || Step(out) != Failure::None) return false;
        // readAt_ equal to the source's size, with the buffer fully consumed, means no bytes
        // follow the frame.
        return ended_ && out.pos == 0 && inAt_ == inEnd_ && readAt_ == source_.Size();
    }

private:
    ArchiveSource& source_;
    std::unique_ptr<ZSTD_DCtx, FreeDecoder> decoder_;
    std::vector<unsigned char> in_;
    std::size_t inAt_ = 0, inEnd_ = 0;
    uint64_t readAt_;
    bool ended_ = false;

    // One call of the decoder, after more input if it has none.
    Failure Step(ZSTD_outBuffer& out) {
        // Refills only once the buffer is used up; a read at the source's end gives 0 bytes and
        // leaves inEnd_ at 0.
        if (inAt_ == inEnd_) {
            std::size_t read = 0;
            if (!source_.ReadAt(readAt_, in_.data(), in_.size(), read)) return Failure::EntryUnreadable;
            readAt_ += read;
            inAt_ = 0;
            inEnd_ = read;
        }
        ZSTD_inBuffer in{in_.data(), inEnd_, inAt_};
        const std::size_t before = out.pos;
        const std::size_t result = ZSTD_decompressStream(decoder_.get(), &out, &in);
        // progressed compares against the old inAt_, so it must be taken before inAt_ is updated.
        const bool progressed = in.pos != inAt_ || out.pos != before;
        inAt_ = in.pos;
        if (ZSTD_isError(result))
            return ZSTD_getErrorCode(result) == ZSTD_error_memory_allocation ? Failure::NoMemory : Failure::EntryUnreadable;
        // A result of 0 means the frame is complete and fully flushed.
        if (result == 0) ended_ = true;
        // Nothing more to read and nothing decoded: the frame is cut short.
        else if (!progressed && inEnd_ == 0) return Failure::EntryUnreadable;
        return Failure::None;
    }
};

class Solid final : public PayloadReader {
public:
    Solid(std::unique_ptr<ArchiveSource> source, std::string name, std::vector<EntryInfo> entries, uint64_t frameAt)
        : source_(std::move(source)), name_(std::move(name)), entries_(std::move(entries)), frame_(*source_, frameAt) {}

    WalkEnd Walk(const std::string& destination, const EntryVisitor& visit) override {
        WalkEnd end;
        end.total = static_cast<uint32_t>(entries_.size());
        for (uint32_t i = 0; i < end.total; ++i) {
            const EntryInfo& entry = entries_[i];
            const EntryPath path = FormEntryPath(destination, entry);
            if (!path.usable) {
                end.failure = {Failure::UnsafeName, path.path};
                return end;
            }
            // Per-entry state is reset before visit, so ReadData and CloseData inside it see this
            // entry's size and CRC.
            left_ = entry.uncompressedSize;
            crc_ = static_cast<uint32_t>(crc32(0, nullptr, 0));
            expected_ = entry.crc;
            fault_ = Failure::None;
            Failure failure = visit(EntryStep{i, end.total, entry, path.path}, end.stopped);
            // Data no one read are decoded through: the next file's data follow them.
            if (failure == Failure::None && !end.stopped && !PassOver()) failure = fault_;
            if (failure != Failure::None) end.failure = {failure, path.path};
            // A stopped walk returns without decoding further, so the frame's end is not checked
            // then.
            if (failure != Failure::None || end.stopped) return end;
        }
        // A failure after the last entry names the archive, not an entry.
        if (!frame_.EndsHere()) end.failure = {Failure::EntryUnreadable, name_};
        return end;
    }

    bool OpenData() override { return true; }

    int ReadData(char* to, unsigned room) override {
        // With 100000 bytes left and room 65536, calls return 65536, then 34464, then 0.
        const auto size = static_cast<std::size_t>(std::min<uint64_t>(room, left_));
        // A fault is sticky: once Decode fails, every later call gives -1; with no bytes left, a
        // call gives 0.
        if (size == 0 || fault_ != Failure::None) return fault_ != Failure::None ? -1 : 0;
        if ((fault_ = frame_.Decode(to, size)) != Failure::None) return -1;
        crc_ = static_cast<uint32_t>(crc32(crc_, reinterpret_cast<const Bytef*>(to), static_cast<uInt>(size)));
        left_ -= size;
        return static_cast<int>(size);
    }

    Failure CloseData() override {
        // Data left undecoded at close count as DataCorrupt; a folder or empty file reads nothing,
        // so crc_ stays the CRC of no bytes, 0, which must equal the index's.
        return fault_ != Failure::None ? fault_ : left_ != 0 || crc_ != expected_ ? Failure::DataCorrupt : Failure::None;
    }

private:
    std::unique_ptr<ArchiveSource> source_;
    std::string name_;
    std::vector<EntryInfo> entries_;
    FrameDecoder frame_;
    uint64_t left_ = 0;  // the current entry's bytes still to decode
    uint32_t crc_ = 0, expected_ = 0;
    Failure fault_ = Failure::None;
    std::vector<char> scratch_;  // where passed-over data go, made at the first

    // The rest of the current file's data, decoded into nothing, and its CRC-32 held against the index's.
    bool PassOver() {
        while (left_ > 0 && fault_ == Failure::None) {
            // The 64 KiB buffer is made only when some entry's data are actually passed over.
            if (scratch_.empty()) scratch_.resize(std::size_t{1} << 16);
            (void)ReadData(scratch_.data(), static_cast<unsigned>(scratch_.size()));
        }
        // The CRC is also checked when the visitor already read everything and left_ is 0.
        if (fault_ == Failure::None && crc_ != expected_) fault_ = Failure::DataCorrupt;
        return fault_ == Failure::None;
    }
};

}  // namespace

bool IsSolidPayload(ArchiveSource& source) {
    uint8_t head[kSolidHeaderSize];
    std::size_t read = 0;
    // IsSolidHead refuses a read shorter than kSolidHeaderSize, such as one from a source under 32
    // bytes.
    return source.ReadAt(0, head, sizeof head, read) && IsSolidHead(head, read);
}

std::optional<std::vector<EntryInfo>> ReadSolidIndex(ArchiveSource& source) {
    uint8_t head[kSolidHeaderSize];
    std::size_t read = 0;
    if (!source.ReadAt(0, head, sizeof head, read)) return std::nullopt;
    // The source's size is the payload length into which the header's index must fit.
    const std::optional<SolidHeader> header = ParseSolidHeader(head, read, source.Size());
    if (!header) return std::nullopt;
    // indexLength is already bounded by kSolidIndexLimit, so this allocation is at most 16 MiB.
    std::vector<uint8_t> index(header->indexLength);
    // The index is read right after the header and must arrive whole.
    if (!source.ReadAt(kSolidHeaderSize, index.data(), index.size(), read) || read != index.size()) return std::nullopt;
    return ParseSolidIndex(*header, index.data(), index.size());
}

std::unique_ptr<PayloadReader> OpenSolidReader(std::unique_ptr<ArchiveSource> source, std::string archiveName) {
    std::optional<std::vector<EntryInfo>> entries = source ? ReadSolidIndex(*source) : std::nullopt;
    if (!entries) return nullptr;
    uint64_t indexLength = 0;
    // The frame offset is recomputed from the entries, which ParseSolidIndex required to fill the
    // index exactly: names of 5 and 10 bytes give 26 + 5 + 26 + 10 = 67, so the frame starts at 32
    // + 67 = 99.
    for (const EntryInfo& entry : *entries) indexLength += kSolidEntryFixed + entry.name.size();
    return std::make_unique<Solid>(std::move(source), std::move(archiveName), std::move(*entries),
                                   kSolidHeaderSize + indexLength);
}

}  // namespace unpack
