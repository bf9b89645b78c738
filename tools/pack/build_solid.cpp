// tolvane-pack build of the solid payload (services/unpack/solid_format.h):
// the index, then every file's data in one Zstandard frame. The same tree and
// options give the same bytes whatever the number of threads: the frame is
// cut into jobs of a fixed size, and each job sees the window before it.
#include <zlib.h>
#include <zstd/zstd.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "services/unpack/name_rules.h"
#include "services/unpack/solid_format.h"
#include "tools/pack/build_plan.h"
#include "tools/pack/files.h"
#include "tools/pack/output.h"
#include "tools/pack/pack.h"
#include "tools/pack/payload_format.h"

namespace pack {

namespace {

// What each worker compresses at a time: small enough to keep every core busy
// on a tree of a few dozen MB, and the whole window before it is its history,
// so that a job boundary costs almost nothing.
constexpr int kJobSize = 16 << 20;

struct FreeEncoder {
    void operator()(ZSTD_CCtx* encoder) const { (void)ZSTD_freeCCtx(encoder); }
};
using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The extension of a name's last part, in small ASCII letters; empty without one.
std::string Extension(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// The order of the stream: every folder first, in name order (each before
// what it holds), then the files grouped by extension, in name order within
// it: like files next to each other are what a window finds.
void StreamOrder(std::vector<Planned>& plan) {
    std::stable_sort(plan.begin(), plan.end(), [](const Planned& a, const Planned& b) {
        if (a.item.folder != b.item.folder) return a.item.folder;
        if (a.item.folder) return a.item.name < b.item.name;
        const std::string ea = Extension(a.item.name), eb = Extension(b.item.name);
        return ea != eb ? ea < eb : a.item.name < b.item.name;
    });
}

unpack::EntryInfo IndexEntry(const Planned& p, std::optional<int64_t> epoch) {
    const EntryHeader header = MakeEntryHeader(p.item.folder, p.item.readOnly, p.item.modified, epoch);
    unpack::EntryInfo entry;
    entry.name = p.item.name;
    entry.attributes = unpack::DeriveAttributes(header.externalAttributes);
    entry.uncompressedSize = p.item.folder ? 0 : p.item.size;
    if (!p.item.folder) {
        // The seconds the ZIP's extended timestamp would hold, as a file time.
        constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
        const int64_t seconds = std::clamp<int64_t>(epoch ? std::min(p.item.modified, *epoch) : p.item.modified,
                                                    INT32_MIN, INT32_MAX);
        entry.times.lastWrite = static_cast<uint64_t>((seconds + kSecondsFrom1601To1970) * 10000000LL);
    }
    return entry;
}

class FrameWriter {
public:
    FrameWriter(std::FILE* out, const SolidOptions& options, uint64_t total) : out_(out) {
        encoder_.reset(ZSTD_createCCtx());
        const std::pair<ZSTD_cParameter, int> settings[] = {
            {ZSTD_c_compressionLevel, options.level}, {ZSTD_c_windowLog, options.windowLog},
            {ZSTD_c_enableLongDistanceMatching, 1},   {ZSTD_c_checksumFlag, 1},
            {ZSTD_c_nbWorkers, std::max(1, options.threads)}, {ZSTD_c_jobSize, kJobSize},
            {ZSTD_c_overlapLog, 9}};
        ready_ = encoder_ != nullptr && !ZSTD_isError(ZSTD_CCtx_setPledgedSrcSize(encoder_.get(), total));
        for (const auto& [parameter, value] : settings)
            ready_ = ready_ && !ZSTD_isError(ZSTD_CCtx_setParameter(encoder_.get(), parameter, value));
        output_.resize(ZSTD_CStreamOutSize());
    }

    bool Ready() const { return ready_; }

    bool Add(const unsigned char* bytes, std::size_t size, ZSTD_EndDirective mode) {
        ZSTD_inBuffer in{bytes, size, 0};
        for (;;) {
            ZSTD_outBuffer out{output_.data(), output_.size(), 0};
            const std::size_t left = ZSTD_compressStream2(encoder_.get(), &out, &in, mode);
            if (ZSTD_isError(left) || std::fwrite(output_.data(), 1, out.pos, out_) != out.pos) return false;
            if (mode == ZSTD_e_end ? left == 0 : in.pos == in.size) return true;
        }
    }

private:
    std::FILE* out_;
    std::unique_ptr<ZSTD_CCtx, FreeEncoder> encoder_;
    std::vector<unsigned char> output_;
    bool ready_ = false;
};

// The file's data into the frame, its CRC-32 into entry; false when it cannot
// be read or has changed size since the tree was read.
bool AddFile(FrameWriter& frame, const std::string& path, unpack::EntryInfo& entry, std::vector<unsigned char>& buffer) {
    File file(OpenFile(path, "rb"), std::fclose);
    if (!file) return false;
    uLong crc = crc32(0, nullptr, 0);
    uint64_t length = 0;
    while (const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), file.get())) {
        crc = crc32(crc, buffer.data(), static_cast<uInt>(read));
        length += read;
        if (length > entry.uncompressedSize || !frame.Add(buffer.data(), read, ZSTD_e_continue)) return false;
    }
    entry.crc = static_cast<uint32_t>(crc);
    return !std::ferror(file.get()) && length == entry.uncompressedSize;
}

bool WriteSolid(const std::string& source, const std::string& part, const std::vector<Planned>& plan,
                std::optional<int64_t> epoch, const SolidOptions& options, uint64_t& bytesIn) {
    std::vector<unpack::EntryInfo> entries;
    uint64_t total = 0;
    for (const Planned& p : plan) {
        entries.push_back(IndexEntry(p, epoch));
        total += entries.back().uncompressedSize;
    }
    File out(OpenFile(part, "wb"), std::fclose);
    if (!out) return false;
    // The index is written again once the CRC-32s are known; its length does not depend on them.
    const std::vector<uint8_t> draft = unpack::EncodeSolidIndex(entries);
    if (std::fwrite(draft.data(), 1, draft.size(), out.get()) != draft.size()) return false;
    FrameWriter frame(out.get(), options, total);
    if (!frame.Ready()) return false;
    Progress progress(plan.size(), total);
    std::vector<unsigned char> buffer(1 << 20);
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (!plan[i].item.folder && !AddFile(frame, SourcePath(source, plan[i].item.name), entries[i], buffer)) {
            std::fprintf(stderr, "tolvane-pack: cannot pack %s (unreadable, or changed while packing)\n",
                         plan[i].item.name.c_str());
            return false;
        }
        bytesIn += entries[i].uncompressedSize;
        progress.Add(entries[i].uncompressedSize);
    }
    const bool ended = frame.Add(nullptr, 0, ZSTD_e_end);
    progress.Finish();
    const std::vector<uint8_t> index = unpack::EncodeSolidIndex(entries);
    return ended && SeekFile(out.get(), 0, SEEK_SET) == 0 &&
           std::fwrite(index.data(), 1, index.size(), out.get()) == index.size() && std::fclose(out.release()) == 0;
}

}  // namespace

int BuildSolid(const std::string& source, const std::string& out, const std::string& program,
               const SolidOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    std::optional<int64_t> epoch;
    int exitCode = kOk;
    std::optional<std::vector<Planned>> plan = PlanBuild(source, program, epoch, exitCode);
    if (!plan) return exitCode;
    StreamOrder(*plan);
    // Written beside the output and renamed at the end, so that a failed build leaves no payload.
    const std::string part = out + ".part";
    uint64_t bytesIn = 0;
    if (!WriteSolid(source, part, *plan, epoch, options, bytesIn) || !RenameOver(part, out)) {
        RemoveFile(part);
        std::fprintf(stderr, "tolvane-pack: cannot write %s\n", out.c_str());
        return kUnreadable;
    }
    PrintBuilt(out, plan->size(), bytesIn, start);
    return kOk;
}

}  // namespace pack
