#pragma once
// The journal of an install run, kept in the install folder's data folder
// while the run changes the folder. Each change is named in it, and made
// durable, before it is made; so whenever the run ends, even killed, the
// journal tells how to put the folder back as it was, or, once the run has
// committed, how to finish it.
#include <cstdint>
#include <string>

#include "installer/engine/bookkeeping/data_folder.h"
#include "installer/engine/bookkeeping/journal_lines.h"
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
// paths, is Damaged: nothing it names is touched, and it stays. So is one whose
// copy of a file no longer matches the CRC-32 its line carries (where: the
// copies file). Nothing is removed or restored through a link, and a file that
// would be written back through one (a hard link, a reparse point) leaves the
// whole journal untouched: Link, where naming it. A copied file that is not
// there is not made anew: the run never deletes one (it writes over it). Each
// file written back is flushed before the journal goes.
enum class Settled { Done, NotRestored, Damaged, Link };
Settled SettleJournal(const std::string& installFolder, std::string* where = nullptr);

}  // namespace installer
