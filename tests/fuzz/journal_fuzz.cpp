// The journal as the next run reads it from the install folder, where anyone
// who could write into the folder could have written it: every path it
// yields lies below the folder, and what it yields, written again with the
// run's own line writers, reads back the same.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "installer/engine/bookkeeping/journal_lines.h"

namespace {

const std::string kFolder = "C:\\tolv";
const std::string kData = "C:\\tolv\\.tolvane";

void Require(bool holds) {
    if (!holds) std::abort();
}

// Below the folder: no root, drive or stream, no zero byte, and no part that
// climbs ("..", or dots and spaces that Windows trims down to it). A "." or an
// empty part stays where it is.
bool Below(const std::string& path) {
    if (path.empty() || path[0] == '\\' || path.find(':') != std::string::npos ||
        path.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('\\', start);
        const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.find_first_not_of(". ") == std::string::npos && std::count(part.begin(), part.end(), '.') >= 2)
            return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

std::string Written(const installer::JournalContents& journal) {
    std::string text = installer::JournalHead(journal.madeFolder) + installer::BackupFolderLine(journal.backups);
    for (const auto& [folder, path] : journal.made)
        text += folder ? installer::MadeFolderLine(path) : installer::MadeFileLine(path);
    for (const auto& moved : journal.moved) text += installer::MovedLine(moved.backup, moved.attributes, moved.path);
    for (const auto& copied : journal.copied)
        if (copied.checked) text += installer::CopiedLine(copied.file, copied.path);
    for (const auto& [folder, path] : journal.stale) text += installer::StaleLine(folder, path);
    if (journal.committed) text += installer::CommitLine();
    return text;
}

bool SameCopy(const installer::CopiedFile& a, const installer::CopiedFile& b) {
    return a.offset == b.offset && a.length == b.length && a.crc == b.crc && a.attributes == b.attributes &&
           a.creation == b.creation && a.lastWrite == b.lastWrite && a.lastAccess == b.lastAccess;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    const auto journal = installer::ParseJournal(kFolder, kData, text);
    if (!journal) return 0;
    Require(Below(journal->backups) && journal->backups.find('\\') == std::string::npos);
    for (const auto& made : journal->made) Require(Below(made.second));
    for (const auto& moved : journal->moved) Require(Below(moved.path));
    for (const auto& copied : journal->copied) Require(Below(copied.path));
    for (const auto& stale : journal->stale) Require(Below(stale.second));

    // Version 3's unchecked copies are never written again; the rest comes back as it was read.
    const auto again = installer::ParseJournal(kFolder, kData, Written(*journal));
    Require(again.has_value());
    Require(again->backups == journal->backups && again->madeFolder == journal->madeFolder &&
            again->committed == journal->committed && again->made == journal->made && again->stale == journal->stale);
    Require(again->moved.size() == journal->moved.size());
    for (std::size_t i = 0; i < again->moved.size(); ++i)
        Require(again->moved[i].backup == journal->moved[i].backup &&
                again->moved[i].attributes == journal->moved[i].attributes &&
                again->moved[i].path == journal->moved[i].path);
    std::size_t checked = 0;
    for (const auto& copied : journal->copied) {
        if (!copied.checked) continue;
        Require(checked < again->copied.size() && again->copied[checked].path == copied.path &&
                SameCopy(again->copied[checked].file, copied.file));
        ++checked;
    }
    Require(checked == again->copied.size());
    return 0;
}
