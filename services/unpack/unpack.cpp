#include "services/unpack/unpack.h"

#include "services/unpack/archive.h"
#include "services/unpack/archive_range.h"
#include "services/unpack/current_entry.h"
#include "services/unpack/entry_walk.h"
#include "services/unpack/inflate_ahead.h"
#include "services/unpack/solid_reader.h"
#include "services/unpack/folder_path.h"
#include "services/unpack/write_entry.h"

namespace unpack {

namespace {

// The state of one call of UnpackArchive.
class Run {
public:
    Run(const Unpacker& unpacker, FailureInfo* failure) : unpacker_(unpacker), failure_(failure) {
        if (failure_) *failure_ = FailureInfo{};
    }

    uint32_t total = 0;
    uint32_t done = 0;
    bool stopRequested = false;
    std::string currentEntry;

    // Percent done, the current-entry text, then the progress event while the
    // component's window lives; a handler that answers 0 asks the run to stop.
    void Report() {
        const int32_t percent = ProgressPercent(done, total);
        SetCurrentEntry(currentEntry);
        if (!IsWindow(unpacker_.window) || !unpacker_.raiseProgress) return;
        const std::optional<int32_t> answer = unpacker_.raiseProgress(percent);
        if (answer && *answer == 0 && IsWindow(unpacker_.window)) stopRequested = true;
    }

    // Ends the run with the final report.
    int End(int result) {
        done = total;
        Report();
        return result;
    }

    int Fail(int result, Failure kind, const std::string& path, uint32_t systemError = 0) {
        return Fail(result, FailureInfo{kind, path, 0, 0, systemError});
    }

    int Fail(int result, const FailureInfo& info) {
        if (failure_) *failure_ = info;
        return End(result);
    }

private:
    const Unpacker& unpacker_;
    FailureInfo* failure_;
};

// The data of the file entry from ahead into its file (into, when given); with
// keep, the file already is the entry and whatever data come are dropped.
// A failure Windows answered leaves its error in systemError.
Failure PlaceFile(InflateAhead& ahead, const Piece& header, bool keep, UniqueFileHandle into, uint32_t* systemError) {
    ahead.Decide(header.index, !keep);
    const bool follow = header.ahead || !keep;
    EntryFile file;
    const Failure opened = keep ? Failure::None : file.Create(header.path, header.entry.attributes, std::move(into));
    if (opened != Failure::None) {
        *systemError = file.Error();
        return opened;
    }
    while (follow) {
        Piece data = ahead.Next();
        if (!keep && !file.Write(data.bytes.get(), data.size)) {
            *systemError = file.Error();
            file.Discard();
            return Failure::FileNotWritten;
        }
        if (data.whole) ahead.Reuse(std::move(data.bytes));
        if (!data.last) continue;
        if (keep) break;
        if (data.fault != Failure::None) {
            file.Discard();
            return data.fault;
        }
        file.Finish(header.entry.times);
        break;
    }
    return Failure::None;
}

// The run over an opened payload. The entries are read and unpacked on another
// thread and written here, in their order: the callbacks and reports all come
// from this thread.
int UnpackOpened(Run& run, const Unpacker& unpacker, PayloadReader& reader, const std::string& destination) {
    InflateAhead ahead(reader, destination);
    if (!ahead.Started()) return run.Fail(0, Failure::FileNotWritten, destination);
    for (;;) {
        const Piece piece = ahead.Next();
        if (piece.kind == Piece::Kind::Walked) {
            run.total = piece.end.total;
            return piece.end.failure.kind != Failure::None ? run.Fail(0, piece.end.failure) : run.End(1);
        }
        run.total = piece.total;
        EntryAnswer answer = unpacker.beforeEntry ? unpacker.beforeEntry(piece.index, piece.entry) : EntryAnswer{};
        Failure fault = answer.failure;
        uint32_t systemError = answer.systemError;
        if (fault == Failure::None && piece.entry.IsFolder() && !answer.keep && !CreateFolderPath(piece.path)) {
            fault = Failure::FolderNotMade;
            systemError = GetLastError();
        } else if (fault == Failure::None && !piece.entry.IsFolder()) {
            fault = PlaceFile(ahead, piece, answer.keep, std::move(answer.into), &systemError);
        }
        if (fault != Failure::None) return run.Fail(0, fault, piece.path, systemError);
        if (unpacker.entryDone) unpacker.entryDone(piece.path);
        run.done = piece.index;
        run.currentEntry = piece.path;
        run.Report();
        // Stopped: the inflater, ahead by a few entries, is abandoned; nothing past this entry was written.
        if (run.stopRequested) return 1;
    }
}

}  // namespace

int UnpackArchive(const Unpacker& unpacker, const std::string& archivePath, const std::string& destination,
                  FailureInfo* failure) {
    Run run(unpacker, failure);
    if (!PathExists(archivePath)) return run.Fail(-1, Failure::ArchiveMissing, archivePath);
    if (!PathExists(destination) && !CreateFolderPath(destination))
        return run.Fail(0, Failure::FolderNotMade, destination, GetLastError());
    if (!PassesArchiveTest(archivePath)) return run.Fail(0, Failure::NotAnArchive, archivePath);
    const Archive archive = OpenArchive(archivePath);
    if (!archive) return run.Fail(0, Failure::NotAnArchive, archivePath);
    return UnpackOpened(run, unpacker, *ZipReader(archive.get(), archivePath), destination);
}

int UnpackArchive(const Unpacker& unpacker, const ArchiveRange& range, const std::string& destination,
                  FailureInfo* failure) {
    Run run(unpacker, failure);
    if (!PathExists(destination) && !CreateFolderPath(destination))
        return run.Fail(0, Failure::FolderNotMade, destination, GetLastError());
    std::unique_ptr<ArchiveSource> source = OpenSourceRange(range);
    // A carried payload is the solid stream, or a ZIP as qzr.dat is.
    if (source && IsSolidPayload(*source)) {
        const std::unique_ptr<PayloadReader> solid = OpenSolidReader(std::move(source), range.name);
        if (!solid) return run.Fail(0, Failure::NotAnArchive, range.name);
        return UnpackOpened(run, unpacker, *solid, destination);
    }
    if (!source || !PassesArchiveTest(*source)) return run.Fail(0, Failure::NotAnArchive, range.name);
    const Archive archive = OpenArchive(std::move(source));
    if (!archive) return run.Fail(0, Failure::NotAnArchive, range.name);
    return UnpackOpened(run, unpacker, *ZipReader(archive.get(), range.name), destination);
}

}  // namespace unpack
