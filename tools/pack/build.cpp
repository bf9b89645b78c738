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
#include "tools/pack/files.h"
#include "tools/pack/names.h"
#include "tools/pack/output.h"
#include "tools/pack/pack.h"
#include "tools/pack/payload_format.h"
#include "tools/pack/zip_files.h"

namespace pack {

namespace {

struct Planned {
    SourceItem item;
    std::string stored;  // the stored name, code page 936, "/"-separated
};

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
void JudgeItem(const SourceItem& item, const std::optional<std::string>& stored, std::vector<Refusal>& refusals) {
    auto refuse = [&](const std::string& problem) { refusals.push_back({item.name, problem}); };
    if (item.problem) refuse(item.problem);
    if (!stored) refuse("has no form in code page 936");
    for (const std::string& part : NameParts(item.name)) {
        const NameProblem problem = WindowsNameProblem(part);
        if (problem.fault != NameFault::None) refuse(problem.text);
    }
    if (stored) {
        const unpack::EntryPath path = unpack::JoinEntryPath(kInstallFolder, stored, unpack::IsLeadByte936);
        if (!path.usable) refuse(UnusablePathText(*stored, path.path.size()));
    }
    if (!item.folder && item.size >= kLargestEntry) refuse("is 4 GB or larger, more than the installer reads");
}

// Deflates a whole file at zlib's best level; the data, their CRC-32 and length.
struct Deflated {
    std::vector<unsigned char> data;
    uint32_t crc = 0;
    uint64_t length = 0;
};

bool DeflateFile(std::FILE* file, Deflated& out) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    std::unique_ptr<z_stream, int (*)(z_stream*)> end(&stream, deflateEnd);
    std::vector<unsigned char> input(1 << 18);
    out.crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
    int flush = Z_NO_FLUSH;
    while (flush != Z_FINISH) {
        const std::size_t read = std::fread(input.data(), 1, input.size(), file);
        if (std::ferror(file)) return false;
        if (read < input.size()) flush = Z_FINISH;
        out.crc = static_cast<uint32_t>(crc32(out.crc, input.data(), static_cast<uInt>(read)));
        out.length += read;
        stream.next_in = input.data();
        stream.avail_in = static_cast<uInt>(read);
        int status;
        do {
            const std::size_t at = out.data.size();
            const std::size_t room = std::max<std::size_t>(1 << 16, read / 2);
            out.data.resize(at + room);
            stream.next_out = out.data.data() + at;
            stream.avail_out = static_cast<uInt>(room);
            status = deflate(&stream, flush);
            out.data.resize(at + room - stream.avail_out);
            if (status == Z_STREAM_ERROR) return false;
        } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    }
    return true;
}

bool WriteChunks(zipFile zip, const unsigned char* data, std::size_t length) {
    constexpr std::size_t kChunk = 1 << 20;
    for (std::size_t at = 0; at < length; at += kChunk)
        if (zipWriteInFileInZip(zip, data + at, static_cast<unsigned>(std::min(kChunk, length - at))) != ZIP_OK) return false;
    return true;
}

// Writes one entry: deflated where that makes it smaller, stored otherwise.
// The data are written raw, so that zip.c does not deflate them again.
bool WriteEntry(zipFile zip, const std::string& source, const Planned& p, std::optional<int64_t> epoch, uint64_t& bytesIn) {
    const EntryHeader header = MakeEntryHeader(p.item.folder, p.item.readOnly, p.item.modified, epoch);
    zip_fileinfo info{};
    info.dosDate = header.dosDate;
    info.external_fa = header.externalAttributes;
    if (p.item.folder) {
        return zipOpenNewFileInZip4_64(zip, p.stored.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1, -MAX_WBITS,
                                       DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kVersionMadeBy, 0, 0) == ZIP_OK &&
               zipCloseFileInZipRaw64(zip, 0, 0) == ZIP_OK;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenFile(SourcePath(source, p.item.name), "rb"), std::fclose);
    Deflated deflated;
    if (!file || !DeflateFile(file.get(), deflated)) return false;
    const bool deflate = deflated.data.size() < deflated.length;
    const int method = deflate ? Z_DEFLATED : 0;
    if (zipOpenNewFileInZip4_64(zip, p.stored.c_str(), &info, header.localExtra.data(),
                                static_cast<uInt>(header.localExtra.size()), header.centralExtra.data(),
                                static_cast<uInt>(header.centralExtra.size()), nullptr, method,
                                deflate ? Z_BEST_COMPRESSION : 0, 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                nullptr, 0, kVersionMadeBy, 0, 0) != ZIP_OK)
        return false;
    if (deflate) {
        if (!WriteChunks(zip, deflated.data.data(), deflated.data.size())) return false;
    } else {
        std::vector<unsigned char>().swap(deflated.data);
        std::rewind(file.get());
        std::vector<unsigned char> buffer(1 << 18);
        uint64_t copied = 0;
        while (const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), file.get())) {
            if (!WriteChunks(zip, buffer.data(), read)) return false;
            copied += read;
        }
        if (copied != deflated.length) return false;
    }
    bytesIn += deflated.length;
    return zipCloseFileInZipRaw64(zip, deflated.length, deflated.crc) == ZIP_OK;
}

}  // namespace

int Build(const std::string& source, const std::string& out, const std::string& program) {
    const auto start = std::chrono::steady_clock::now();
    std::optional<int64_t> epoch;
    if (!ReadSourceDateEpoch(epoch)) {
        std::fprintf(stderr, "tolvane-pack: SOURCE_DATE_EPOCH is not a number of seconds\n");
        return kUsage;
    }
    const std::optional<std::vector<SourceItem>> tree = ReadSourceTree(source);
    if (!tree) {
        std::fprintf(stderr, "tolvane-pack: cannot read the folder %s\n", source.c_str());
        return kUnreadable;
    }

    std::vector<Refusal> refusals;
    std::vector<Planned> plan;
    std::map<std::string, std::string> byCase;  // case key -> the first name with it
    bool hasProgram = false;
    for (const SourceItem& item : *tree) {
        const std::optional<std::string> stored = unpack::Utf8ToCodePage(item.name, unpack::kCodePage936);
        JudgeItem(item, stored, refusals);
        std::string bare = item.name;
        if (item.folder) bare.pop_back();
        const auto [first, fresh] = byCase.emplace(CaseKey(bare), item.name);
        if (!fresh) {
            refusals.push_back({item.name, "differs only in case from " + first->second + " (one name on Windows)"});
            refusals.push_back({first->second, "differs only in case from " + item.name + " (one name on Windows)"});
        }
        if (!item.folder && CaseKey(item.name) == CaseKey(program)) hasProgram = true;
        if (stored) plan.push_back({item, *stored});
    }
    if (!hasProgram) refusals.push_back({program, "is missing at the top of the folder: the installer starts it"});
    if (!refusals.empty()) {
        std::sort(refusals.begin(), refusals.end());
        for (const Refusal& r : refusals) PrintFinding(r.name, r.problem);
        std::fprintf(stderr, "tolvane-pack: %zu refused; nothing written\n", refusals.size());
        return kProblems;
    }

    // Byte order of the stored names: a folder's entry comes before everything in it.
    std::sort(plan.begin(), plan.end(), [](const Planned& a, const Planned& b) { return a.stored < b.stored; });
    uint64_t totalBytes = 0;
    for (const Planned& p : plan) totalBytes += p.item.size;
    Progress progress(plan.size(), totalBytes);

    // Written beside the output and renamed at the end, so that a failed build leaves no payload.
    const std::string part = out + ".part";
    zlib_filefunc64_def files = ZipFileFunctions();
    zipFile zip = zipOpen2_64(part.c_str(), APPEND_STATUS_CREATE, nullptr, &files);
    bool written = zip != nullptr;
    uint64_t bytesIn = 0;
    for (std::size_t i = 0; written && i < plan.size(); ++i) {
        written = WriteEntry(zip, source, plan[i], epoch, bytesIn);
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

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> result(OpenFile(out, "rb"), std::fclose);
    const int64_t bytesOut = result && SeekFile(result.get(), 0, SEEK_END) == 0 ? TellFile(result.get()) : -1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %zu entries, %llu bytes in, %lld bytes out, %.2f s\n", out.c_str(), plan.size(),
                static_cast<unsigned long long>(bytesIn), static_cast<long long>(bytesOut), seconds);
    return kOk;
}

}  // namespace pack
