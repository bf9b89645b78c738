// tolvane-pack build: a payload the installer takes, the same bytes for the
// same tree on every run and every system.
#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>

#include "services/unpack/code_page.h"
#include "services/unpack/name_rules.h"
#include "tools/pack/build_plan.h"
#include "tools/pack/files.h"
#include "tools/pack/names.h"
#include "tools/pack/output.h"
#include "tools/pack/pack.h"
#include "tools/pack/payload_format.h"
#include "tools/pack/zip_files.h"

namespace pack {

namespace {

struct Refusal {
    std::string name;
    std::string problem;
    bool operator<(const Refusal& other) const {
        return name != other.name ? name < other.name : problem < other.problem;
    }
};

// zlib's largest hash tables: a little smaller output for a little more memory.
constexpr int kMemoryLevel = 9;

// SOURCE_DATE_EPOCH, when set: no time in the payload is later. False when it is not a number.
bool ReadSourceDateEpoch(std::optional<int64_t>& epoch) {
    const char* text = std::getenv("SOURCE_DATE_EPOCH");
    if (!text || !*text) return true;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (*end || errno) return false;
    epoch = value;
    return true;
}

// Every reason the installer or Windows would not take the item as it is.
void JudgeItem(const SourceItem& item, std::vector<Refusal>& refusals) {
    auto refuse = [&](const std::string& problem) { refusals.push_back({item.name, problem}); };
    if (item.problem) refuse(item.problem);
    for (const std::string& part : NameParts(item.name)) {
        const NameProblem problem = WindowsNameProblem(part);
        if (problem.fault != NameFault::None) refuse(problem.text);
    }
    const unpack::EntryPath path = unpack::JoinEntryPath(kInstallFolder, item.name);
    if (!path.usable) refuse(UnusablePathText(item.name, unpack::Utf16Length(path.path)));
    if (!item.folder && item.size >= kLargestEntry) refuse("is 4 GB or larger, more than the installer reads");
}

bool WriteChunks(zipFile zip, const unsigned char* data, std::size_t length) {
    constexpr std::size_t kChunk = 1 << 20;
    for (std::size_t at = 0; at < length; at += kChunk)
        if (zipWriteInFileInZip(zip, data + at, static_cast<unsigned>(std::min(kChunk, length - at))) != ZIP_OK) return false;
    return true;
}

// Writes entries into an open payload. One deflate stream and one set of
// buffers serve every file: a payload is mostly small files, and setting
// them up anew for each would cost more than deflating it.
class EntryWriter {
public:
    EntryWriter(zipFile zip, const std::string& source, std::optional<int64_t> epoch)
        : zip_(zip), source_(source), epoch_(epoch) {
        ready_ = deflateInit2(&stream_, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, kMemoryLevel, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~EntryWriter() {
        if (ready_) (void)deflateEnd(&stream_);
    }
    EntryWriter(const EntryWriter&) = delete;
    EntryWriter& operator=(const EntryWriter&) = delete;

    uint64_t bytesIn = 0;

    // Deflated where that makes the entry smaller, stored otherwise. The data
    // are written raw, so that zip.c does not deflate them again.
    bool Write(const Planned& p) {
        const EntryHeader header = MakeEntryHeader(p.item.folder, p.item.readOnly, p.item.modified, epoch_);
        zip_fileinfo info{};
        info.dosDate = header.dosDate;
        info.external_fa = header.externalAttributes;
        if (p.item.folder) return Open(p, info, header, 0) && zipCloseFileInZipRaw64(zip_, 0, 0) == ZIP_OK;
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenFile(SourcePath(source_, p.item.name), "rb"), std::fclose);
        if (!ready_ || !file || !Deflate(file.get())) return false;
        const bool deflated = packedLength_ < length_;
        if (!Open(p, info, header, deflated ? Z_DEFLATED : 0)) return false;
        if (deflated ? !WriteChunks(zip_, packed_.data(), packedLength_) : !Copy(file.get())) return false;
        bytesIn += length_;
        return zipCloseFileInZipRaw64(zip_, length_, crc_) == ZIP_OK;
    }

private:
    zipFile zip_;
    std::string source_;
    std::optional<int64_t> epoch_;
    z_stream stream_{};
    bool ready_ = false;
    std::vector<unsigned char> input_ = std::vector<unsigned char>(1 << 18);
    std::vector<unsigned char> packed_;  // the deflated data of the file, packedLength_ bytes of it
    std::size_t packedLength_ = 0;
    uint32_t crc_ = 0;
    uint64_t length_ = 0;

    // A name that code page 936 cannot hold is stored in UTF-8, flagged so (bit 11).
    bool Open(const Planned& p, const zip_fileinfo& info, const EntryHeader& header, int method) {
        const std::optional<std::string> ansi = unpack::Utf8ToCodePage936(p.item.name);
        const std::string& name = ansi ? *ansi : p.item.name;
        return zipOpenNewFileInZip4_64(zip_, name.c_str(), &info, header.localExtra.data(),
                                       static_cast<uInt>(header.localExtra.size()), header.centralExtra.data(),
                                       static_cast<uInt>(header.centralExtra.size()), nullptr, method,
                                       method ? Z_BEST_COMPRESSION : 0, 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                       nullptr, 0, kVersionMadeBy, ansi ? 0 : kUtf8NameFlag, 0) == ZIP_OK;
    }

    // The whole file deflated into packed_, with its CRC-32 and length.
    bool Deflate(std::FILE* file) {
        if (deflateReset(&stream_) != Z_OK) return false;
        packedLength_ = 0;
        length_ = 0;
        crc_ = static_cast<uint32_t>(crc32(0, nullptr, 0));
        int flush = Z_NO_FLUSH;
        while (flush != Z_FINISH) {
            const std::size_t read = std::fread(input_.data(), 1, input_.size(), file);
            if (std::ferror(file)) return false;
            if (read < input_.size()) flush = Z_FINISH;
            crc_ = static_cast<uint32_t>(crc32(crc_, input_.data(), static_cast<uInt>(read)));
            length_ += read;
            stream_.next_in = input_.data();
            stream_.avail_in = static_cast<uInt>(read);
            int status;
            do {
                if (packed_.size() - packedLength_ < (1 << 16)) packed_.resize(packed_.size() * 2 + (1 << 16));
                const std::size_t room = packed_.size() - packedLength_;
                stream_.next_out = packed_.data() + packedLength_;
                stream_.avail_out = static_cast<uInt>(room);
                status = deflate(&stream_, flush);
                packedLength_ += room - stream_.avail_out;
                if (status == Z_STREAM_ERROR) return false;
            } while (stream_.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
        }
        return true;
    }

    // The file as it is, read again.
    bool Copy(std::FILE* file) {
        std::rewind(file);
        uint64_t copied = 0;
        while (const std::size_t read = std::fread(input_.data(), 1, input_.size(), file)) {
            if (!WriteChunks(zip_, input_.data(), read)) return false;
            copied += read;
        }
        return copied == length_;
    }
};

}  // namespace

std::optional<std::vector<Planned>> PlanBuild(const std::string& source, const std::string& program,
                                              std::optional<int64_t>& epoch, int& exitCode) {
    if (!ReadSourceDateEpoch(epoch)) {
        std::fprintf(stderr, "tolvane-pack: SOURCE_DATE_EPOCH is not a number of seconds\n");
        exitCode = kUsage;
        return std::nullopt;
    }
    const std::optional<std::vector<SourceItem>> tree = ReadSourceTree(source);
    if (!tree) {
        std::fprintf(stderr, "tolvane-pack: cannot read the folder %s\n", source.c_str());
        exitCode = kUnreadable;
        return std::nullopt;
    }

    std::vector<Refusal> refusals;
    std::vector<Planned> plan;
    std::map<std::string, std::string> byCase;  // case key -> the first name with it
    bool hasProgram = false;
    for (const SourceItem& item : *tree) {
        JudgeItem(item, refusals);
        std::string bare = item.name;
        if (item.folder) bare.pop_back();
        const auto [first, fresh] = byCase.emplace(CaseKey(bare), item.name);
        if (!fresh) {
            refusals.push_back({item.name, "differs only in case from " + first->second + " (one name on Windows)"});
            refusals.push_back({first->second, "differs only in case from " + item.name + " (one name on Windows)"});
        }
        if (!item.folder && CaseKey(item.name) == CaseKey(program)) hasProgram = true;
        plan.push_back({item});
    }
    if (!hasProgram) refusals.push_back({program, "is missing at the top of the folder: the installer starts it"});
    if (!refusals.empty()) {
        std::sort(refusals.begin(), refusals.end());
        for (const Refusal& r : refusals) PrintFinding(r.name, r.problem);
        std::fprintf(stderr, "tolvane-pack: %zu refused; nothing written\n", refusals.size());
        exitCode = kProblems;
        return std::nullopt;
    }
    // Byte order of the UTF-8 names: a folder's entry comes before everything in it.
    std::sort(plan.begin(), plan.end(), [](const Planned& a, const Planned& b) { return a.item.name < b.item.name; });
    return plan;
}

void PrintBuilt(const std::string& out, std::size_t entries, uint64_t bytesIn,
                std::chrono::steady_clock::time_point start) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> result(OpenFile(out, "rb"), std::fclose);
    const int64_t bytesOut = result && SeekFile(result.get(), 0, SEEK_END) == 0 ? TellFile(result.get()) : -1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %zu entries, %llu bytes in, %lld bytes out, %.2f s\n", out.c_str(), entries,
                static_cast<unsigned long long>(bytesIn), static_cast<long long>(bytesOut), seconds);
}

int Build(const std::string& source, const std::string& out, const std::string& program) {
    const auto start = std::chrono::steady_clock::now();
    std::optional<int64_t> epoch;
    int exitCode = kOk;
    const std::optional<std::vector<Planned>> planned = PlanBuild(source, program, epoch, exitCode);
    if (!planned) return exitCode;
    const std::vector<Planned>& plan = *planned;
    uint64_t totalBytes = 0;
    for (const Planned& p : plan) totalBytes += p.item.size;
    Progress progress(plan.size(), totalBytes);

    // Written beside the output and renamed at the end, so that a failed build leaves no payload.
    const std::string part = out + ".part";
    zlib_filefunc64_def files = ZipFileFunctions();
    zipFile zip = zipOpen2_64(part.c_str(), APPEND_STATUS_CREATE, nullptr, &files);
    bool written = zip != nullptr;
    EntryWriter writer(zip, source, epoch);
    for (std::size_t i = 0; written && i < plan.size(); ++i) {
        written = writer.Write(plan[i]);
        if (!written) std::fprintf(stderr, "tolvane-pack: cannot pack %s\n", plan[i].item.name.c_str());
        progress.Add(plan[i].item.size);
    }
    progress.Finish();
    if (zip && zipClose(zip, nullptr) != ZIP_OK) written = false;
    if (!written || !RenameOver(part, out)) {
        RemoveFile(part);
        std::fprintf(stderr, "tolvane-pack: cannot write %s\n", out.c_str());
        return kUnreadable;
    }

    PrintBuilt(out, plan.size(), writer.bytesIn, start);
    return kOk;
}

}  // namespace pack
