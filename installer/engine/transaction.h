#pragma once
// An install run as one change of the install folder: it completes, or the
// folder is left as it was. A first install that fails removes what it made;
// a reinstall writes over each small file it replaces, its bytes copied first
// (overwrite_copy.h), and moves any other into a backup, and on failure
// writes the copies back and renames the backups back; a file that already
// is its entry stays where it is.
// Completing writes the install record and removes what the previous install
// had put there and the new payload no longer has; the backups go last, by
// themselves, once the installed program has started.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "installer/engine/bookkeeping/backups.h"
#include "installer/engine/folder/links.h"
#include "installer/engine/bookkeeping/journal.h"
#include "installer/engine/bookkeeping/record.h"
#include "installer/engine/bookkeeping/overwrite_copy.h"
#include "installer/engine/run_failure.h"
#include "installer/engine/run_stop.h"
#include "installer/engine/unchanged_file.h"
#include "services/unpack/entry_list.h"
#include "services/unpack/unpack.h"

namespace installer {

class InstallTransaction {
public:
    // entries: the payload's, as the unpack will write them into folder. stop, when set, ends the run
    // before its next entry.
    InstallTransaction(std::string folder, std::vector<unpack::ListedEntry> entries, RunStop* stop);

    // Before the first change: makes the install folder when it is missing and starts the journal. False
    // when the folder cannot be made (the unpack then reports it) or the journal cannot be written (the
    // failure's path says where).
    bool Begin(RunFailure* failure);
    // The unpacker's beforeEntry: names the next entries in the journal when they are not yet, and moves
    // the file that entry index replaces into its backup, or keeps it when it already is the entry.
    unpack::EntryAnswer BeforeEntry(uint32_t index, const unpack::EntryInfo& entry);
    // Why BeforeEntry refused the entry it answered with Failure::Refused.
    InstallerFailure Refusal() const { return refusal_; }
    // After every entry was written: the record, then the previous install's stale files go. False when
    // the run was stopped or the record cannot be written; the caller then rolls back.
    bool Commit();
    // After a commit: deletes the files the run replaced. Nothing needs them once the run has committed;
    // a run ended before this leaves them to the next run into the folder, which deletes them first.
    void RemoveBackups();
    // Puts the folder back as it was before Begin.
    void RollBack();

private:
    bool JournalBatch(uint32_t first);
    void ListExisting();
    std::string CopyOrMove(uint32_t index, const ListedFile& listed);
    unpack::EntryAnswer MoveAside(uint32_t index, const unpack::EntryInfo& entry);
    unpack::EntryAnswer Overwrite(uint32_t index, const unpack::EntryInfo& entry);
    bool MakeBackupGroup(uint32_t backup);
    bool StartBackups();

    std::string folder_;
    std::vector<unpack::ListedEntry> entries_;
    std::vector<std::string> relative_;  // each entry's path below the folder, without a trailing "\"
    RunStop* stop_;
    InstallerFailure refusal_ = InstallerFailure::None;
    JournalWriter journal_;
    LinkCheck links_;
    std::string backupFolder_;  // this run's own, in full
    bool begun_ = false;
    bool committed_ = false;
    uint32_t journaled_ = 0;                                // entries named in the journal so far
    std::unordered_map<std::string, ListedFile> existing_;          // upper-cased path -> what is there
    std::unordered_map<uint32_t, std::pair<uint32_t, ListedFile>> moves_;  // entry -> (backup, what it replaces)
    uint32_t backups_ = 0;
    uint32_t madeGroups_ = 0;  // backup group folders made: 0 .. madeGroups_ - 1
    std::vector<MadeBackup> madeBackups_;  // in the order made; the first kMostOpenBackups stay open
    UniqueFileHandle copies_;              // the run's copies file, open until the run commits or rolls back
    uint64_t copied_ = 0;                  // bytes in it
    bool copiesFailed_ = false;            // a write into it failed: nothing more is copied
    std::string ownSecurity_;              // the owner and DACL of a file the run makes (the copies file's)
    bool elevated_ = false;                // the run is elevated: it keeps only files whose owner it trusts
    std::wstring user_;                    // the running user's SID
    // entry -> the file it writes over, copied and held open since its batch, and what was listed there
    std::unordered_map<uint32_t, std::pair<HeldOverwrite, ListedFile>> overwrites_;
};

}  // namespace installer
