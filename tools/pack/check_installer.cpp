// tolvane-pack check of an installer: its payload, carried or beside it, held
// against the installer's record as the installer holds it before writing
// anything, then checked by the installer's rules.
#include <cstdio>
#include <memory>

#include "tools/pack/carry_uninstaller.h"
#include "tools/pack/files.h"
#include "tools/pack/installer_file.h"
#include "tools/pack/output.h"
#include "tools/pack/pack.h"
#include "tools/pack/zip_files.h"

namespace pack {

namespace {

// Findings about the payload are printed under this name rather than an entry name.
constexpr const char* kPayload = "(payload)";
constexpr const char* kRefused = ": the installer refuses it as damaged and writes nothing";

// Every refusal reports one problem against the installer file and returns kProblems, standing for
// what the installer itself would refuse.
int Refused(const std::string& problem, const std::string& file) {
    PrintFinding(kPayload, problem + kRefused);
    std::fprintf(stderr, "tolvane-pack: 1 problem in %s\n", file.c_str());
    return kProblems;
}

int CheckInstaller(const std::string& path, const std::string& program) {
    const std::optional<InstallerFile> installer = ReadInstaller(path);
    if (!installer) return kUnreadable;
    // A record section that is present but does not parse is refused before anything else is
    // looked at.
    if (installer->layout.hasRecordSection && !installer->record)
        return Refused("record of the installer cannot be read", path);
    if (const int carried = CheckCarriedUninstaller(path, *installer); carried != kOk) return carried;
    // With no record at all the kind is None.
    const unpack::PayloadKind kind = installer->record ? installer->record->kind : unpack::PayloadKind::None;
    if (kind == unpack::PayloadKind::Carried) {
        const unpack::PayloadRecord& record = *installer->record;
        if (!unpack::CarriedRangeFits(record, installer->layout, installer->fileSize))
            return Refused("lies outside the installer's file, or in its signature (the file is cut short)", path);
        // A digest that cannot be read is an empty optional, which compares unequal, so unreadable
        // bytes are refused too.
        if (PayloadDigest(path, record.offset, record.length) != record.sha256)
            return Refused("does not match the SHA-256 in the installer's record", path);
        // The archive is checked in place, as the record's slice of the installer file.
        return CheckArchive({path, record.offset, record.length}, path, program);
    }
    const std::string beside = FolderOf(path) + product::kPayloadBeside;
    const int64_t size = FileSize(beside);
    // With no record there is nothing to hold the file beside against, so it is checked whole, and
    // its absence counts as unreadable rather than refused.
    if (kind == unpack::PayloadKind::None) {
        if (size < 0) {
            std::fprintf(stderr, "tolvane-pack: %s has no payload record and no qzr.dat beside it\n", path.c_str());
            return kUnreadable;
        }
        return CheckArchive({beside, 0, static_cast<uint64_t>(size)}, beside, program);
    }
    // Any other kind names the file beside the installer: its size must equal the record's length
    // before its digest is computed.
    const unpack::PayloadRecord& record = *installer->record;
    if (size < 0) return Refused("qzr.dat is missing beside the installer", path);
    if (static_cast<uint64_t>(size) != record.length)
        return Refused("qzr.dat has " + std::to_string(size) + " bytes where the installer's record says " +
                           std::to_string(record.length), path);
    if (PayloadDigest(beside, 0, record.length) != record.sha256)
        return Refused("qzr.dat does not match the SHA-256 in the installer's record", path);
    return CheckArchive({beside, 0, record.length}, beside, program);
}

}  // namespace

int Check(const std::string& file, const std::string& program) {
    // A file starting with MZ is taken as an installer; anything else as a ZIP archive of its full
    // size.
    if (LooksLikeProgram(file)) return CheckInstaller(file, program);
    const int64_t size = FileSize(file);
    if (size < 0) {
        std::fprintf(stderr, "tolvane-pack: %s is not a readable ZIP archive\n", file.c_str());
        return kUnreadable;
    }
    return CheckArchive({file, 0, static_cast<uint64_t>(size)}, file, program);
}

}  // namespace pack
