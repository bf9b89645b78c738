// tolvane-pack check: reads a payload as the installer would, with the
// unpacker's own rules, and names what would go wrong. Writes nothing.
#include "tools/pack/check.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "services/unpack/code_page.h"
#include "services/unpack/name_rules.h"
#include "services/unpack/solid_reader.h"
#include "tools/pack/files.h"
#include "tools/pack/names.h"
#include "tools/pack/output.h"
#include "tools/pack/pack.h"
#include "tools/pack/payload_format.h"
#include "tools/pack/zip_files.h"

namespace pack {

namespace {

// Endings added to a finding's text: kFails where the install fails, kRefused where the installer
// refuses the entry before it does anything.
constexpr const char* kFails = ": the install fails";
constexpr const char* kRefused = ": the installer refuses it and the install fails";
constexpr const char* kArchive = "(archive)";
// Bit 0 of the ZIP general purpose flag, which marks an encrypted entry.
constexpr uint32_t kEncryptedFlag = 1u << 0;

// Lets a unique_ptr close a ZIP opened with unzOpen2_64.
struct CloseZip {
    void operator()(unzFile zip) const { (void)unzClose(zip); }
};

// The install as far as names go: which folders and files exist after each
// entry, in Windows' case-blind view.
class Install {
public:
    // The program's full path under the install folder, in case-blind form, so that WriteFile can
    // tell when the program has been written.
    explicit Install(const std::string& program) : program_(Key(std::string(kInstallFolder) + "\\" + program)) {}

    // A folder entry makes every level of its path that is missing.
    void MakeFolder(const std::string& path) {
        // The scan starts past the install folder and its separator, so that folder itself is
        // never recorded; for "<folder>\a\b\" it records "<folder>\a" and then "<folder>\a\b",
        // each cut just before a backslash.
        const std::size_t top = std::string(kInstallFolder).size() + 1;
        for (std::size_t i = top; i < path.size(); ++i) {
            if (path[i] != '\\') continue;
            const std::string level = Key(path.substr(0, i));
            // A level that is already a file is not made a folder as well.
            if (!files_.count(level)) folders_.insert(level);
        }
    }

    // What goes wrong when a file entry is written to path.
    std::string WriteFile(const std::string& path) {
        const std::string key = Key(path);
        std::string problem;
        const std::string parent = Parent(path);
        // The parent must be the install folder or a folder made by an earlier entry, so the order
        // of the entries matters.
        if (parent != kInstallFolder && !folders_.count(Key(parent)))
            problem = std::string("comes without a folder entry for its folder before it") + kFails;
        else if (folders_.count(key))
            problem = std::string("has the name of a folder made before it") + kFails;
        else if (files_.count(key))
            problem = "has the name of an earlier entry, as Windows compares names: it replaces that file";
        // Recorded even when there was a problem, so that a later entry with the same name still
        // collides with it.
        files_.insert(key);
        // The program counts as found only when it was written without a problem.
        if (key == program_ && problem.empty()) programFound_ = true;
        return problem;
    }

    bool ProgramFound() const { return programFound_; }

private:
    std::set<std::string> folders_, files_;
    std::string program_;
    bool programFound_ = false;

    static std::string Key(const std::string& path) { return CaseKey(path); }

    static std::string Parent(const std::string& path) {
        // A path with no backslash has an empty parent.
        const std::size_t last = path.rfind('\\');
        return path.substr(0, last == std::string::npos ? 0 : last);
    }
};

// Each finding is printed as it is added and counted, so the callers can print the total and
// choose the exit code.
struct Findings {
    std::size_t count = 0;
    void Add(const std::string& entry, const std::string& problem) {
        PrintFinding(entry, problem);
        ++count;
    }
};

// The name rules, and what the entry does to the install's folders and files.
// A name that is tooLong is never read.
void JudgeName(const std::string& name, bool utf8, bool tooLong, bool folder, const std::string& shown,
               Install& install, Findings& findings) {
    // The name as the installer reads it: UTF-8 when flagged, else code page 936.
    std::optional<std::string> read;
    // A name that is not tooLong is decoded as the installer would decode it; when decoding fails,
    // that is the only finding for the entry.
    if (!tooLong) read = unpack::DecodeEntryName(name, utf8);
    if (!tooLong && !read)
        return findings.Add(shown, std::string(utf8 ? "has the UTF-8 flag but is not valid UTF-8"
                                                    : "is not a valid code page 936 name") +
                                       kRefused);
    const unpack::EntryPath path = unpack::JoinEntryPath(kInstallFolder, read);
    if (!path.usable) {
        // For a name too long to read, the length shown is the install folder, its separator and
        // the raw bytes of the name, counted in bytes.
        const std::size_t storedLength = std::string(kInstallFolder).size() + 1 + name.size();
        return findings.Add(shown, (tooLong ? UnusablePathText("", storedLength)
                                            : UnusablePathText(*read, unpack::Utf16Length(path.path))) +
                                       kRefused);
    }

    if (read->empty()) return findings.Add(shown, std::string("has an empty name") + kFails);

    // A UTF-8 name without the flag is read as code page 936, so it installs under a different
    // name; this is only a warning, and the judging goes on.
    if (!utf8 && IsNonAsciiUtf8(name)) findings.Add(shown, "is UTF-8 without the UTF-8 flag: it is installed as " + *read);
    // A "\" in a stored name is a separator to the installer, as "/" is.
    std::string parts = *read;
    std::replace(parts.begin(), parts.end(), '\\', '/');
    // Each part of the path is held against Windows' name rules: a name not allowed fails the
    // install, and a trimmed one installs under a different name.
    for (const std::string& part : NameParts(parts)) {
        const NameProblem problem = WindowsNameProblem(part);
        if (problem.fault == NameFault::NotAllowed) findings.Add(shown, problem.text + kFails);
        if (problem.fault == NameFault::Trimmed) findings.Add(shown, problem.text + ": it is installed under a wrong name");
    }

    // A trailing backslash is added when missing, so that MakeFolder also records the last level
    // of the path.
    if (folder) return install.MakeFolder(path.path.back() == '\\' ? path.path : path.path + "\\");
    if (read->back() == '/' || read->back() == '\\')
        return findings.Add(shown, std::string("ends in / but is not marked as a folder") + kFails);
    const std::string problem = install.WriteFile(path.path);
    if (!problem.empty()) findings.Add(shown, problem);
}

// The entry's record and data as the unpacker reads them; false when the
// installer cannot read the entry and stops there.
bool JudgeData(unzFile zip, const unz_file_info64& record, const std::string& shown, Findings& findings) {
    // Only stored entries (method 0) and deflated ones can be unpacked; any other method stops the
    // install at this entry.
    if (record.compression_method != 0 && record.compression_method != Z_DEFLATED) {
        findings.Add(shown, "is packed with method " + std::to_string(record.compression_method) +
                                ", which the installer cannot unpack: the install fails here");
        return false;
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        findings.Add(shown, "has a local header that cannot be read or disagrees with its directory record: the install fails here");
        return false;
    }
    // Inflated into nothing: every byte is read and counted, the CRC-32 compared at the end.
    std::vector<char> buffer(1 << 16);
    uint64_t length = 0;
    int read;
    while ((read = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) length += static_cast<uint64_t>(read);
    const int closed = unzCloseCurrentFile(zip);
    // At most one data finding is made per entry, tested in this order: encryption, then
    // unreadable data, then a wrong length, then a wrong CRC-32.
    if (record.flag & kEncryptedFlag)
        findings.Add(shown, std::string("is encrypted, which the installer does not undo") + kFails);
    else if (read < 0)
        findings.Add(shown, std::string("has data that cannot be unpacked (damaged or cut short)") + kFails);
    else if (length != record.uncompressed_size)
        findings.Add(shown, "unpacks to " + std::to_string(length) + " bytes where its record says " +
                                std::to_string(record.uncompressed_size) + kFails);
    else if (closed == UNZ_CRCERROR)
        findings.Add(shown, std::string("does not match its CRC-32") + kFails);
    // True even after a finding, since the installer still reaches the next entry; only an unknown
    // method or an unreadable local header stops it.
    return true;
}

}  // namespace

// The archive in range, as the installer would unpack it.
int CheckArchive(const FileRange& range, const std::string& archiveName, const std::string& program) {
    // A solid payload is known from its own start and is handed to CheckSolid; anything else is
    // read as a ZIP over the same byte range.
    std::unique_ptr<unpack::ArchiveSource> source =
        unpack::RangeSource(unpack::OpenSourceFile(range.path), range.offset, range.length);
    if (source && unpack::IsSolidPayload(*source)) return CheckSolid(range, archiveName, program);
    zlib_filefunc64_def files = ZipRangeFunctions();
    // The range itself is passed in place of a file name, and the range functions read only within
    // it.
    std::unique_ptr<void, CloseZip> zip(unzOpen2_64(&range, &files));
    if (!zip) {
        std::fprintf(stderr, "tolvane-pack: %s is not a readable ZIP archive\n", archiveName.c_str());
        return kUnreadable;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenFile(range.path, "rb"), std::fclose);
    // The first bytes at the range's offset must make a full archive head that passes the
    // installer's test; the result is handed on to CheckZip as one more finding, not as a reason
    // to stop.
    unsigned char head[unpack::kArchiveHeadSize] = {};
    const bool headPasses = file && range.length >= sizeof head &&
                            SeekFile(file.get(), static_cast<int64_t>(range.offset), SEEK_SET) == 0 &&
                            std::fread(head, sizeof head, 1, file.get()) == 1 && unpack::IsArchiveHead(head);
    return CheckZip(zip.get(), headPasses, archiveName, program);
}

// The index's names by the same rules as a ZIP's, then the stream decoded
// through the installer's own reader: each file's data against the index's
// size and CRC-32, and the frame's end against the index's last file.
int CheckSolid(const FileRange& range, const std::string& archiveName, const std::string& program) {
    // A source of its own is opened, because the reader below takes it over.
    std::unique_ptr<unpack::ArchiveSource> source =
        unpack::RangeSource(unpack::OpenSourceFile(range.path), range.offset, range.length);
    if (!source) {
        std::fprintf(stderr, "tolvane-pack: %s cannot be read\n", archiveName.c_str());
        return kUnreadable;
    }
    Findings findings;
    const std::optional<std::vector<unpack::EntryInfo>> index = unpack::ReadSolidIndex(*source);
    // Without a readable index neither names nor data can be judged, so this is the only finding.
    if (!index) {
        findings.Add(kArchive, std::string("has a solid header or index that breaks its rules (damaged, cut short or "
                                           "lying about its sizes)") + kFails);
        std::fprintf(stderr, "tolvane-pack: 1 problem in %s\n", archiveName.c_str());
        return kProblems;
    }
    Install install(program);
    // Every index name is judged as UTF-8, and all of them before any data is read.
    for (const unpack::EntryInfo& entry : *index)
        JudgeName(entry.name, true, false, entry.IsFolder(), Readable(entry.name, true), install, findings);

    const std::unique_ptr<unpack::PayloadReader> reader = unpack::OpenSolidReader(std::move(source), archiveName);
    std::vector<char> buffer(1 << 16);
    // Folders are skipped, and a file whose data cannot be opened adds no finding here.
    const unpack::WalkEnd end = reader->Walk(kInstallFolder, [&](const unpack::EntryStep& step, bool&) {
        if (step.entry.IsFolder() || !reader->OpenData()) return unpack::Failure::None;
        // The data is drained into a buffer that is then dropped; CloseData gives the verdict on
        // size and CRC-32.
        while (reader->ReadData(buffer.data(), static_cast<unsigned>(buffer.size())) > 0) {
        }
        const unpack::Failure fault = reader->CloseData();
        const char* problem = fault == unpack::Failure::NoMemory ? "cannot be unpacked: the decoder's window does not fit in memory"
                              : fault == unpack::Failure::DataCorrupt
                                  ? "has data that do not match the index's size or CRC-32"
                                  : "lies in a stream that is damaged, cut short or needs a window over 64 MB";
        if (fault != unpack::Failure::None) findings.Add(Readable(step.entry.name, true), problem + std::string(kFails));
        // The failure is handed back to Walk as the outcome of this step.
        return fault;
    });
    // A failure at an entry was named above, an unusable name by the name rules.
    if (end.failure.kind == unpack::Failure::EntryUnreadable && end.failure.path == archiveName)
        findings.Add(kArchive, std::string("has a stream that goes on past its index's last file") + kFails);
    // The program must have been written, under its own name, at the top of the install folder.
    if (!install.ProgramFound())
        findings.Add(kArchive, "has no " + program + " at the top: the installer cannot start the program");
    if (findings.count) std::fprintf(stderr, "tolvane-pack: %zu problems in %s\n", findings.count, archiveName.c_str());
    return findings.count ? kProblems : kOk;
}

int CheckZip(unzFile zip, bool headPasses, const std::string& archiveName, const std::string& program) {
    Findings findings;
    // A head that fails its test is one finding, and the entries are still judged.
    if (!headPasses)
        findings.Add(kArchive, std::string("does not begin with a local header of an entry with a name, which the installer tests") + kFails);

    // The return code is ignored; the zeroed struct then declares no entries.
    unz_global_info64 global{};
    (void)unzGetGlobalInfo64(zip, &global);
    Install install(program);
    uint64_t listed = 0;
    bool reached = true;
    int status = unzGoToFirstFile(zip);
    for (; status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info64 record{};
        // A 64 KiB name buffer, cut down afterwards to the name's stored length.
        std::string name(1 << 16, '\0');
        if (unzGetCurrentFileInfo64(zip, &record, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        name.resize(std::min<std::size_t>(record.size_filename, name.size()));
        ++listed;
        const std::string shown = Readable(name, (record.flag & kUtf8NameFlag) != 0);
        // Once one entry stops the install, every later entry is only listed as never reached.
        if (!reached) {
            findings.Add(shown, "is never reached: the install stops at an earlier entry");
            continue;
        }
        // The data is judged before the name, and a name is judged only when the installer gets
        // past the entry's data.
        reached = JudgeData(zip, record, shown, findings);
        const bool folder =
            (unpack::DeriveAttributes(static_cast<uint32_t>(record.external_fa)) & unpack::kAttributeDirectory) != 0;
        if (reached)
            JudgeName(name, (record.flag & kUtf8NameFlag) != 0, record.size_filename >= unpack::kMaxPath, folder, shown,
                      install, findings);
    }
    // The walk must end at the end of the list and must have seen as many entries as the directory
    // declares.
    if (status != UNZ_END_OF_LIST_OF_FILE || listed < global.number_entry)
        findings.Add(kArchive, "lists " + std::to_string(listed) + " of the " + std::to_string(global.number_entry) +
                                   " entries its directory declares" + kFails);
    if (!install.ProgramFound())
        findings.Add(kArchive, "has no " + program + " at the top: the installer cannot start the program");
    if (findings.count) std::fprintf(stderr, "tolvane-pack: %zu problems in %s\n", findings.count, archiveName.c_str());
    return findings.count ? kProblems : kOk;
}

}  // namespace pack
