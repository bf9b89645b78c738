#pragma once
// The journal's lines (format.h), written and read back: plain text work,
// with no file and no system call, so that it builds everywhere and the
// reading of what lies in the install folder can be tested and fuzzed alone.
// Any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace installer {

// A file that the run writes over in place, as it was before: its bytes, which
// the run's copies file (data_folder.h) holds at offset, their CRC-32, its
// attributes and its times.
struct CopiedFile {
    uint64_t offset = 0;
    uint64_t length = 0;
    uint32_t crc = 0;
    uint32_t attributes = 0;
    uint64_t creation = 0;
    uint64_t lastWrite = 0;
    uint64_t lastAccess = 0;
};

// The header, and the R line when the run made the install folder.
std::string JournalHead(bool madeFolder);
// Paths are relative to the install folder.
std::string MadeFileLine(const std::string& path);
std::string MadeFolderLine(const std::string& path);
// The file at path, with these attributes, is moved to backup number n.
std::string MovedLine(uint32_t backup, uint32_t attributes, const std::string& path);
std::string CopiedLine(const CopiedFile& copied, const std::string& path);
// After the commit, the previous install's file or folder at path goes.
std::string StaleLine(bool folder, const std::string& path);
// The new install is complete and its record written beside the old one.
std::string CommitLine();
// The run's backups are in the folder of this name in the data folder
// (backups.h); written before the first file is moved.
std::string BackupFolderLine(const std::string& name);

struct JournalMove {
    uint32_t backup = 0;
    uint32_t attributes = 0;
    std::string path;
};

struct JournalCopy {
    CopiedFile file;
    bool checked = false;  // the line carries the copy's CRC (version 4 on)
    std::string path;
};

// What a journal names, its paths relative to the install folder.
struct JournalContents {
    std::string backups = "backup";  // the folder of its backups; an earlier version's journal names none
    bool madeFolder = false;
    bool committed = false;
    std::vector<std::pair<bool, std::string>> made;  // (folder, path), in order
    std::vector<JournalMove> moved;
    std::vector<JournalCopy> copied;
    std::vector<std::pair<bool, std::string>> stale;
};

// The journal's text (UTF-8, its header line skipped) read for the install
// folder and its data folder. A line cut off by the end of the text was being
// written when the run ended: the change it names was not begun, so it is
// left out. A line of a kind this reader knows that is not in its form, and
// any path that breaks the folder's rules (read_path.h), makes the journal
// damaged (nothing): what lies in the folder can be changed by others. A line
// of a kind it does not know is skipped.
std::optional<JournalContents> ParseJournal(const std::string& installFolder, const std::string& dataFolder,
                                            const std::string& text);

}  // namespace installer
