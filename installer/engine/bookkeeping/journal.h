#pragma once
// The journal of an install run, kept in the install folder's data folder
// while the run changes the folder. Each change is named in it, and made
// durable, before it is made; so whenever the run ends, even killed, the
// journal tells how to put the folder back as it was, or, once the run has
// committed, how to finish it.
#include <cstdint>
#include <string>

#include "installer/engine/bookkeeping/data_folder.h"
#include "services/shell/handle.h"

namespace installer {

class JournalWriter {
public:
    // Creates the journal, the data folder first; madeFolder: the run made the
    // install folder, which undoing it removes.
    bool Open(const std::string& installFolder, bool madeFolder);
    // Appends the lines and makes them durable.
    bool Append(const std::string& lines);
    bool IsOpen() const { return static_cast<bool>(file_); }
    void Close() { file_.reset(); }

private:
    UniqueFileHandle file_;
};

// The journal's lines. Paths are relative to the install folder.
std::string MadeFileLine(const std::string& path);
std::string MadeFolderLine(const std::string& path);
// The file at path, with these attributes, is moved to backup number n.
std::string MovedLine(uint32_t backup, uint32_t attributes, const std::string& path);
// A file that the run writes over in place, as it was before: its bytes, which
// the run's copies file (data_folder.h) holds at offset, its attributes and its
// times.
struct CopiedFile {
    uint64_t offset = 0;
    uint64_t length = 0;
    uint32_t attributes = 0;
    uint64_t creation = 0;
    uint64_t lastWrite = 0;
    uint64_t lastAccess = 0;
};
std::string CopiedLine(const CopiedFile& copied, const std::string& path);
// After the commit, the previous install's file or folder at path goes.
std::string StaleLine(bool folder, const std::string& path);
// The new install is complete and its record written beside the old one.
std::string CommitLine();

// The run's backups are in the folder of this name in the data folder
// (backups.h); written before the first file is moved.
std::string BackupFolderLine(const std::string& name);

// True when the folder holds the journal of a run that did not end.
bool HasJournal(const std::string& installFolder);

// Settles what a journal in the folder names: a run that had not committed is
// undone (its files and folders removed, every moved file renamed back with
// its attributes, every copied one written back with its attributes and
// times, the install folder removed when the run made it), one that
// had is finished (its record put in place, the previous install's stale
// files deleted; its backups are left to RemoveLeftoverBackups or to the run
// itself). The journal then goes. Done when there was
// no journal or it was settled; NotRestored when a moved file could not be
// put back, and the journal stays for the next run. A journal with a line
// that is not one of ours, or a path that breaks the rules of the folder's
// paths, is Damaged: nothing it names is touched, and it stays. Nothing is
// removed or restored through a link.
enum class Settled { Done, NotRestored, Damaged };
Settled SettleJournal(const std::string& installFolder);

}  // namespace installer
