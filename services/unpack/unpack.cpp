#include "services/unpack/unpack.h"

#include "services/unpack/archive.h"
#include "services/unpack/archive_range.h"
#include "services/unpack/current_entry.h"
#include "services/unpack/entry_walk.h"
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

    int Fail(int result, Failure kind, const std::string& path) { return Fail(result, FailureInfo{kind, path}); }

    int Fail(int result, const FailureInfo& info) {
        if (failure_) *failure_ = info;
        return End(result);
    }

private:
    const Unpacker& unpacker_;
    FailureInfo* failure_;
};

// Makes the entry's folder (an existing one is kept) or writes its file.
Failure UnpackEntry(unzFile archive, const EntryInfo& entry, const std::string& path) {
    if (entry.IsFolder()) return CreateFolderPath(path) ? Failure::None : Failure::FolderNotMade;
    return WriteFileEntry(archive, entry, path);
}

// The run over an opened archive; archiveName names it in failures.
int UnpackOpened(Run& run, const Unpacker& unpacker, unzFile archive, const std::string& archiveName,
                 const std::string& destination) {
    const WalkEnd end = WalkEntries(
        archive, archiveName, destination, [&](const EntryStep& step, bool& stop) {
            const EntryAnswer answer = unpacker.beforeEntry ? unpacker.beforeEntry(step.index, step.entry) : EntryAnswer{};
            if (answer.failure != Failure::None) return answer.failure;
            const Failure fault = answer.keep ? Failure::None : UnpackEntry(archive, step.entry, step.path);
            if (fault != Failure::None) return fault;
            if (unpacker.entryDone) unpacker.entryDone(step.path);
            run.total = step.total;
            run.done = step.index;
            run.currentEntry = step.path;
            run.Report();
            stop = run.stopRequested;
            return Failure::None;
        });
    run.total = end.total;
    if (end.failure.kind != Failure::None) return run.Fail(0, end.failure);
    if (end.stopped) return 1;
    return run.End(1);
}

}  // namespace

int UnpackArchive(const Unpacker& unpacker, const std::string& archivePath, const std::string& destination,
                  FailureInfo* failure) {
    Run run(unpacker, failure);
    if (!PathExists(archivePath)) return run.Fail(-1, Failure::ArchiveMissing, archivePath);
    if (!PathExists(destination) && !CreateFolderPath(destination))
        return run.Fail(0, Failure::FolderNotMade, destination);
    if (!PassesArchiveTest(archivePath)) return run.Fail(0, Failure::NotAnArchive, archivePath);
    const Archive archive = OpenArchive(archivePath);
    if (!archive) return run.Fail(0, Failure::NotAnArchive, archivePath);
    return UnpackOpened(run, unpacker, archive.get(), archivePath, destination);
}

int UnpackArchive(const Unpacker& unpacker, const ArchiveRange& range, const std::string& destination,
                  FailureInfo* failure) {
    Run run(unpacker, failure);
    if (!PathExists(destination) && !CreateFolderPath(destination))
        return run.Fail(0, Failure::FolderNotMade, destination);
    std::unique_ptr<ArchiveSource> source = OpenSourceRange(range);
    if (!source || !PassesArchiveTest(*source)) return run.Fail(0, Failure::NotAnArchive, range.name);
    const Archive archive = OpenArchive(std::move(source));
    if (!archive) return run.Fail(0, Failure::NotAnArchive, range.name);
    return UnpackOpened(run, unpacker, archive.get(), range.name, destination);
}

}  // namespace unpack
