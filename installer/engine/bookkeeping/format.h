#pragma once
// The line formats of the two text files in the data folder (data_folder.h).
// Both are in UTF-8, every line ends in "\r\n", and paths are
// relative to the install folder, with '\' separators and no leading one.
//
// The install record (record.h), whole or absent (written beside and
// renamed over):
//   Tolvane install record 3       the header: the file and its version
//   S <place>                      the install wrote its shortcut in this place,
//                                  a key of shortcut_places.h, each at most once
//   F <size> <path>                a file of <size> bytes, in decimal
//   D <path>                       a folder
// the files and folders in install order, a folder before what it holds.
// Versions 1 and 2 were in code page 936; version 1 had no S lines: the
// installers that wrote it wrote the desktop shortcut alone, and its reader
// takes such a record as naming that place.
//
// The journal of a run (journal.h), appended to and flushed before
// each change it names; a last line cut off by the end of the file is left out:
//   Tolvane install journal 3      the header: the file and its version
//   R                              the run made the install folder
//   K <name>                       the run's backups are in the folder <name>,
//                                  one part, in the data folder; written
//                                  before the first B line
//   F <path>  /  D <path>          the run makes this file / folder
//   B <n> <attributes> <path>      the file at <path>, with these attributes
//                                  (decimal), is moved to backup number <n>
//                                  in the folder of the K line ("backup" in a
//                                  journal without one)
//   B #<offset> <length> <crc> <attributes> <creation> <last write> <last access> <path>
//                                  the file at <path> is written over in place;
//                                  before, it held the <length> bytes at
//                                  <offset> in the copies file of the K
//                                  line's folder, whose CRC-32 is <crc>, with
//                                  these attributes and times (FILETIME
//                                  ticks), all in decimal; written after those
//                                  bytes are durable
//   B @<offset> <length> <attributes> <creation> <last write> <last access> <path>
//                                  version 3's form of the same, without the
//                                  CRC: read, never written
//   S <path>  /  T <path>          after the commit, the previous install's
//                                  file / folder at <path> goes
//   C                              committed: the new record is complete
//
// Version rule. The record's reader takes its own header and kinds, and the
// older versions named here with their meaning; a record of any other version
// (a newer one included) reads as no record, which the uninstaller reports
// as damaged and a reinstall replaces. The journal's reader skips its header
// and any line of a kind it does not know, because the next run of any
// version must settle it: a new journal version keeps every kind above with
// its meaning, and may add only kinds that an older reader can safely skip.
// K is not such a kind (a reader without it would look for the backups in the
// wrong folder): it belongs to version 1. A line of a known kind that is not
// in its form, or a path that breaks the folder's path rules (read_path.h),
// makes the journal damaged: nothing it names is touched. So a change that an
// older reader must not skip takes a form of a known kind that it refuses:
// version 3's copied form of B has no number after the kind, and a reader of
// version 1 or 2 takes that journal as damaged and changes nothing, where
// skipping the line would leave a file half written over with no way back.
// Version 4's checked form of B (the mark '#') is refused by a reader of
// version 3 in the same way: it would read the CRC as the attributes and the
// last number as part of the path.
// A change that breaks either rule is a new file name, not a new version.
//
// The older versions held their lines in code page 936, whatever the system's
// code page. Both readers still take them: they convert the lines after the
// header to UTF-8 (record.h), so that an install made by an installer
// before UTF-8 is still reinstalled, rolled back and uninstalled. The encoding
// is the one change the version marks that an older reader cannot see: an
// installer before UTF-8 reads a newer journal's names in code page 936.
namespace installer {

constexpr char kRecordHeader[] = "Tolvane install record 3";
constexpr char kJournalHeader[] = "Tolvane install journal 4";
// The older versions that the readers still take, in code page 936.
constexpr char kRecordHeaderCp936[] = "Tolvane install record 2";
constexpr char kRecordHeaderCp936WithoutShortcuts[] = "Tolvane install record 1";
constexpr char kJournalHeaderCp936[] = "Tolvane install journal 1";

// The first character of a record line.
enum class RecordKind : char {
    Shortcut = 'S',
    File = 'F',
    Folder = 'D',
};

// The first character of a journal line.
enum class JournalKind : char {
    MadeInstallFolder = 'R',
    BackupFolder = 'K',
    MadeFile = 'F',
    MadeFolder = 'D',
    Moved = 'B',
    StaleFile = 'S',
    StaleFolder = 'T',
    Committed = 'C',
};

}  // namespace installer
