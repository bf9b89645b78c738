// tolvane-pack build --installer: the payload inside the installer, or bound
// to it by its length and SHA-256, so that a signature of the installer
// covers the payload too.
#include <cstdio>
#include <memory>

#include "tools/pack/files.h"
#include "tools/pack/installer_file.h"
#include "tools/pack/pack.h"

namespace pack {

namespace {

// The record of the payload file, carried at offset or (Beside) next to the installer.
std::optional<unpack::PayloadRecord> RecordOf(const std::string& payload, unpack::PayloadKind kind, uint64_t offset) {
    const int64_t length = FileSize(payload);
    if (length <= 0) return std::nullopt;
    const auto digest = PayloadDigest(payload, 0, static_cast<uint64_t>(length));
    if (!digest) return std::nullopt;
    return unpack::PayloadRecord{kind, offset, static_cast<uint64_t>(length), *digest};
}

}  // namespace

int BuildInstaller(const std::string& source, const std::string& out, const std::string& program,
                   const std::string& setup, const std::string& beside, const SolidOptions& options) {
    const std::optional<InstallerFile> installer = ReadInstaller(setup);
    if (!installer) return kUnreadable;
    if (const std::string unfit = UnfitForPayload(*installer); !unfit.empty()) {
        std::fprintf(stderr, "tolvane-pack: %s %s\n", setup.c_str(), unfit.c_str());
        return kUnreadable;
    }

    if (!beside.empty()) {
        // The payload at out, as without --installer; the installer bound to it.
        const int built = Build(source, out, program);
        if (built != kOk) return built;
        const auto record = RecordOf(out, unpack::PayloadKind::Beside, 0);
        if (!record || !WriteInstaller(*installer, *record, out, beside)) {
            std::fprintf(stderr, "tolvane-pack: cannot write %s\n", beside.c_str());
            return kUnreadable;
        }
        std::printf("%s: bound to %s (%llu bytes)\n", beside.c_str(), out.c_str(),
                    static_cast<unsigned long long>(record->length));
        return kOk;
    }

    // The payload is built beside the output first, then carried into it.
    const std::string payload = out + ".payload";
    const int built = options.zip ? Build(source, payload, program) : BuildSolid(source, payload, program, options);
    if (built != kOk) return built;
    int result = kOk;
    std::optional<unpack::PayloadRecord> record = RecordOf(payload, unpack::PayloadKind::Carried, 0);
    const std::optional<uint64_t> offset = record ? CarriedOffset(*installer, record->length) : std::nullopt;
    if (record && !offset) {
        std::fprintf(stderr, "tolvane-pack: %s would be over 4 GiB, more than a signature covers; nothing written\n",
                     out.c_str());
        result = kUnreadable;
    } else if (!record || !WriteInstaller(*installer, {record->kind, *offset, record->length, record->sha256}, payload, out)) {
        std::fprintf(stderr, "tolvane-pack: cannot write %s\n", out.c_str());
        result = kUnreadable;
    } else {
        std::printf("%s: one file, the payload at %llu, %llu bytes\n", out.c_str(),
                    static_cast<unsigned long long>(*offset), static_cast<unsigned long long>(record->length));
    }
    RemoveFile(payload);
    return result;
}

}  // namespace pack
