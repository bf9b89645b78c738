#pragma once
// The line formats of the two text files in the data folder (data_folder.h).
// Both are in UTF-8 (version 2), every line ends in "\r\n", and paths are
// relative to the install folder, with '\' separators and no leading one.
//
// The install record (install_record.h), whole or absent (written beside and
// renamed over):
//   Tolvane install record 2       the header: the file and its version
//   F <size> <path>                a file of <size> bytes, in decimal
//   D <path>                       a folder
// in install order, a folder before what it holds.
//
// The journal of a run (install_journal.h), appended to and flushed before
// each change it names; a last line cut off by the end of the file is left out:
//   Tolvane install journal 2      the header: the file and its version
//   R                              the run made the install folder
//   F <path>  /  D <path>          the run makes this file / folder
//   B <n> <attributes> <path>      the file at <path>, with these attributes
//                                  (decimal), is moved to backup number <n>
//   S <path>  /  T <path>          after the commit, the previous install's
//                                  file / folder at <path> goes
//   C                              committed: the new record is complete
//
// Version rule. The record's reader takes only its own header and kinds: a
// record of another version reads as no record, which the uninstaller reports
// as damaged and a reinstall replaces. The journal's reader skips its header
// and any line of a kind it does not know, because the next run of any
// version must settle it: a new journal version keeps every kind above with
// its meaning, and may add only kinds that an older reader can safely skip.
// A change that breaks either rule is a new file name, not a new version.
//
// Version 1 of both files held the same lines in code page 936, whatever the
// system's code page. Both readers still take it: they convert such a text to
// UTF-8 as a whole and read it as version 2, so that an install made by an
// installer of version 1 is still reinstalled, rolled back and uninstalled.
namespace installer {

constexpr char kRecordHeader[] = "Tolvane install record 2";
constexpr char kJournalHeader[] = "Tolvane install journal 2";
// The headers of version 1, in code page 936.
constexpr char kRecordHeaderCp936[] = "Tolvane install record 1";
constexpr char kJournalHeaderCp936[] = "Tolvane install journal 1";

// The first character of a record line.
enum class RecordKind : char {
    File = 'F',
    Folder = 'D',
};

// The first character of a journal line.
enum class JournalKind : char {
    MadeInstallFolder = 'R',
    MadeFile = 'F',
    MadeFolder = 'D',
    Moved = 'B',
    StaleFile = 'S',
    StaleFolder = 'T',
    Committed = 'C',
};

}  // namespace installer
