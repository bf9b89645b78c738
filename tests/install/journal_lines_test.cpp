// The journal's lines read back: what a run wrote comes back as it was, and
// any line that is not in its form, or names a path outside the folder,
// makes the whole journal damaged, since whoever could write into the folder
// could have written it.
#include <gtest/gtest.h>

#include <string>

#include "installer/engine/bookkeeping/journal_lines.h"

namespace {

using installer::ParseJournal;

const std::string kFolder = "C:\\tolv";
const std::string kData = "C:\\tolv\\.tolvane";

std::optional<installer::JournalContents> Read(const std::string& lines) {
    return ParseJournal(kFolder, kData, "Tolvane install journal 4\r\n" + lines);
}

TEST(JournalLines, WhatARunWritesComesBack) {
    installer::CopiedFile copied{4096, 17, 0xDEADBEEF, 0x21, 133000000000000001, 133000000000000002, 18446744073709551615u};
    const std::string text = installer::JournalHead(true) + installer::BackupFolderLine("backup-1f") +
                             installer::MadeFolderLine("文档") + installer::MadeFileLine("文档\\说明 1.txt") +
                             installer::MovedLine(4294967295u, 7, "Tolvane.exe") + installer::CopiedLine(copied, "a b\\c.dll") +
                             installer::StaleLine(false, "old.txt") + installer::StaleLine(true, "old") +
                             installer::CommitLine();
    const auto journal = ParseJournal(kFolder, kData, text);
    ASSERT_TRUE(journal);
    EXPECT_TRUE(journal->madeFolder);
    EXPECT_TRUE(journal->committed);
    EXPECT_EQ(journal->backups, "backup-1f");
    ASSERT_EQ(journal->made.size(), 2u);
    EXPECT_EQ(journal->made[0], std::make_pair(true, std::string("文档")));
    EXPECT_EQ(journal->made[1], std::make_pair(false, std::string("文档\\说明 1.txt")));
    ASSERT_EQ(journal->moved.size(), 1u);
    EXPECT_EQ(journal->moved[0].backup, 4294967295u);
    EXPECT_EQ(journal->moved[0].attributes, 7u);
    EXPECT_EQ(journal->moved[0].path, "Tolvane.exe");
    ASSERT_EQ(journal->copied.size(), 1u);
    const installer::JournalCopy& read = journal->copied[0];
    EXPECT_TRUE(read.checked);
    EXPECT_EQ(read.path, "a b\\c.dll");
    EXPECT_EQ(read.file.offset, copied.offset);
    EXPECT_EQ(read.file.length, copied.length);
    EXPECT_EQ(read.file.crc, copied.crc);
    EXPECT_EQ(read.file.attributes, copied.attributes);
    EXPECT_EQ(read.file.creation, copied.creation);
    EXPECT_EQ(read.file.lastWrite, copied.lastWrite);
    EXPECT_EQ(read.file.lastAccess, copied.lastAccess);
    ASSERT_EQ(journal->stale.size(), 2u);
    EXPECT_EQ(journal->stale[1], std::make_pair(true, std::string("old")));
}

// Version 3's copied form carries no CRC: read, and marked unchecked.
TEST(JournalLines, AnOlderCopiedLineIsReadUnchecked) {
    const auto journal = Read("B @0 5 32 1 2 3 readme.txt\r\n");
    ASSERT_TRUE(journal);
    ASSERT_EQ(journal->copied.size(), 1u);
    EXPECT_FALSE(journal->copied[0].checked);
    EXPECT_EQ(journal->copied[0].file.length, 5u);
    EXPECT_EQ(journal->copied[0].file.attributes, 32u);
    EXPECT_EQ(journal->copied[0].path, "readme.txt");
}

TEST(JournalLines, ACutOffLastLineAndUnknownKindsAreLeftOut) {
    const struct {
        const char* name;
        std::string lines;
        std::size_t made;
    } cases[] = {
        {"a last line without its end", "F a.txt\r\nF b.t", 1},
        {"a cut-off line of a malformed form", "F a.txt\r\nB @1 2", 1},
        {"a kind of a later version", "Z whatever it means\r\nF a.txt\r\nQ\r\n", 1},
        {"an empty line", "\r\nF a.txt\r\n", 1},
        {"lines ending in a bare LF", "F a.txt\nF b.txt\n", 2},
        {"nothing after the header", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto journal = Read(c.lines);
        ASSERT_TRUE(journal);
        EXPECT_EQ(journal->made.size(), c.made);
    }
    EXPECT_TRUE(ParseJournal(kFolder, kData, "no line end at all"));
}

TEST(JournalLines, AMalformedLineOrAPathOutsideDamagesTheJournal) {
    const char* const lines[] = {
        // Known kinds out of their form.
        "F\r\n", "FX a.txt\r\n", "F \r\n", "R extra\r\n", "C extra\r\n", "RC\r\n", "B\r\n", "B 1\r\n", "B 1 2\r\n",
        "B x 2 a.txt\r\n", "B 1 x a.txt\r\n", "B -1 2 a.txt\r\n", "B 1  a.txt\r\n", "B 4294967296 0 a.txt\r\n",
        "B 1 4294967296 a.txt\r\n", "B 1 2 \r\n",
        // The copied forms, short of a number or with one out of range.
        "B #1 2 3 4 5 6 a.txt\r\n", "B #1 2 3 4 5 6 7\r\n", "B #1 2 4294967296 4 5 6 7 a.txt\r\n",
        "B #1 2 3 4 5 6 18446744073709551616 a.txt\r\n", "B @1 2 3 4 5 a.txt\r\n", "B @ 2 3 4 5 6 a.txt\r\n",
        "B #-1 2 3 4 5 6 7 a.txt\r\n", "B @1 2 3 4 5 6 \r\n", "B @1 2 3 4 5 6 a.txt\\\r\n",
        // Paths that leave the folder, name a device, a stream, a drive or a root.
        "F ../victim.txt\r\n", "F ..\\victim.txt\r\n", "D data\\..\\..\\x\r\n", "S .. .\\x\r\n", "T ...\r\n",
        "F C:\\Windows\\x.dll\r\n", "F \\x.dll\r\n", "F \\\\server\\share\\x\r\n", "F a.txt:stream\r\n",
        "F CON\r\n", "F data\\aux\r\n", "B 0 0 ../victim.txt\r\n", "B #0 1 2 3 4 5 6 ../x\r\n",
        "F a.txt\\\r\n", "F \xff\xfe.txt\r\n",
        // A backup folder of more than one part, or outside the data folder.
        "K ../../outside\r\n", "K a\\b\r\n", "K ..\r\n", "K \r\n", "K .\r\n", "K record\r\n", "K backup-1\\x\r\n",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(Read(std::string("F fine.txt\r\n") + line));
    }
}

// A path too long below the folder is refused as the payload's names are.
TEST(JournalLines, APathTooLongBelowTheFolderDamagesTheJournal) {
    EXPECT_TRUE(Read("F " + std::string(200, 'a') + "\r\n"));
    EXPECT_FALSE(Read("F " + std::string(300, 'a') + "\r\n"));
}

}  // namespace
