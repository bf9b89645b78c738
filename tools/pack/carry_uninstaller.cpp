/*
 * Makes, carries and checks the signed uninstaller that a one-file installer holds at its very
 * end. MakeUninstaller cuts the uninstaller image out of a plain installer and writes it through a
 * ".part" file that is renamed over the output. BuildCarryingUninstaller first accepts the signed
 * file only as the uninstaller of that setup, then builds the installer with BuildInstaller, then
 * appends the uninstaller and fills in the installer's record. The record must be written before
 * the checksum is fixed, since the checksum runs over the whole file, record included.
 * CheckCarriedUninstaller reads that record back from an installer and holds its place and SHA-256
 * against the file.
 */
#include "tools/pack/carry_uninstaller.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "services/unpack/uninstaller_cut.h"
#include "services/unpack/uninstaller_record.h"
#include "tools/pack/files.h"
#include "tools/pack/output.h"
#include "tools/pack/pack.h"
#include "tools/pack/pe_checksum.h"

namespace pack {

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Pairs OpenFile with fclose, so that every early return closes the file.
File Open(const std::string& path, const char* mode) { return File(OpenFile(path, mode), std::fclose); }

// The size is taken before opening; a negative size or a short read, as when the file shrinks in
// between, gives nullopt, while an empty file gives an empty string.
std::optional<std::string> ReadWhole(const std::string& path) {
    const int64_t size = FileSize(path);
    File file = Open(path, "rb");
    if (!file || size < 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return std::nullopt;
    return bytes;
}

// False when either the seek or the write falls short; the write goes to exactly at, whatever the
// file's position was.
bool WriteAt(std::FILE* file, uint64_t at, const void* bytes, std::size_t size) {
    return SeekFile(file, static_cast<int64_t>(at), SEEK_SET) == 0 && std::fwrite(bytes, 1, size, file) == size;
}

// The checksum of the whole file, its own field counted as zero, written into that field.
bool FixChecksum(std::FILE* file, uint64_t checksumAt) {
    // The field is zeroed first and the file is then read from its start to its end, so the sum
    // counts the field as zero, as the checksum requires.
    const uint8_t zero[4] = {};
    if (!WriteAt(file, checksumAt, zero, 4) || SeekFile(file, 0, SEEK_SET) != 0) return false;
    PeChecksum checksum;
    std::vector<uint8_t> buffer(1 << 20);
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) checksum.Add(buffer.data(), got);
    if (std::ferror(file)) return false;
    const uint32_t sum = checksum.Finish();
    // The sum is stored low byte first.
    const uint8_t field[4] = {static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum >> 16),
                              static_cast<uint8_t>(sum >> 24)};
    return WriteAt(file, checksumAt, field, 4);
}

// The place of the uninstaller record in an installer as the tool read it.
std::optional<unpack::UninstallerRecordPlace> RecordPlace(const InstallerFile& installer) {
    // The record is looked up in the file form of the image, that is, at file offsets as the tool
    // read them, not in the image as it is loaded.
    return unpack::FindUninstallerRecord(installer.image.data(), installer.image.size(), installer.layout,
                                         unpack::ImageForm::File);
}

// The bytes of uninstaller when it is the uninstaller made from setup,
// signed or not; empty, with the reason on standard error, when it is not.
std::optional<std::string> ReadUninstallerFor(const std::string& uninstaller, const std::string& setup) {
    // Both files are read in full; when both fail, the message names the uninstaller.
    const std::optional<std::string> bytes = ReadWhole(uninstaller), installer = ReadWhole(setup);
    if (!bytes || !installer) {
        std::fprintf(stderr, "tolvane-pack: cannot read %s\n", (bytes ? setup : uninstaller).c_str());
        return std::nullopt;
    }
    if (!unpack::IsUninstallerOf(*bytes, *installer)) {
        std::fprintf(stderr,
                     "tolvane-pack: %s is not the uninstaller of %s: make it with tolvane-pack uninstaller OUT "
                     "--installer %s, then sign it; nothing written\n",
                     uninstaller.c_str(), setup.c_str(), setup.c_str());
        return std::nullopt;
    }
    // An unsigned uninstaller is only warned about; its bytes are still returned and carried.
    if (!unpack::IsSigned(*bytes))
        std::fprintf(stderr, "tolvane-pack: %s is not signed: installed, it is no better than one made at install time\n",
                     uninstaller.c_str());
    return bytes;
}

// Appends the uninstaller to the installer at out (after everything, 8-byte
// aligned), fills in its record and fixes the checksum; false when out cannot
// be read or written, has no uninstaller record, or would pass 4 GiB.
bool CarryUninstaller(const std::string& out, const std::string& uninstaller) {
    const std::optional<InstallerFile> installer = ReadInstaller(out);
    const std::optional<unpack::UninstallerRecordPlace> place = installer ? RecordPlace(*installer) : std::nullopt;
    if (!place) return false;
    unpack::UninstallerRecord record;
    // The offset is rounded up to a multiple of 8: a file of 1001 bytes gives 1008, and one of
    // 1000 keeps 1000.
    record.offset = (installer->fileSize + 7) / 8 * 8;
    record.length = uninstaller.size();
    // The certificate table's fields are 32-bit: a signature must be able to follow.
    if (record.length == 0 || record.offset + record.length > 0xFFFFFFFFull) return false;
    // The file is opened for update, so nothing already in it is truncated.
    File file = Open(out, "r+b");
    // The zero bytes between the old end and the aligned offset, from none up to seven.
    const std::string padding(static_cast<std::size_t>(record.offset - installer->fileSize), '\0');
    bool written = file && WriteAt(file.get(), installer->fileSize, padding.data(), padding.size()) &&
                   WriteAt(file.get(), record.offset, uninstaller.data(), uninstaller.size()) &&
                   std::fflush(file.get()) == 0;
    const auto digest = written ? PayloadDigest(out, record.offset, record.length) : std::nullopt;
    if (digest) {
        record.sha256 = *digest;
        const auto encoded = unpack::EncodeUninstallerRecord(record);
        // The record is written first and the checksum fixed after, because the checksum covers
        // the record's bytes.
        written = WriteAt(file.get(), place->fileAt, encoded.data(), encoded.size()) &&
                  FixChecksum(file.get(), installer->layout.checksumAt);
    }
    // A failed close also counts as a failed write.
    if (file && std::fclose(file.release()) != 0) written = false;
    // Without a digest, written can still be true here, so the digest is tested as well.
    return written && digest.has_value();
}

}  // namespace

int MakeUninstaller(const std::string& out, const std::string& setup) {
    const std::optional<InstallerFile> installer = ReadInstaller(setup);
    if (!installer) return kUnreadable;
    std::string unfit = UnfitForPayload(*installer);
    // The record place is only looked for once the installer is otherwise fit, so the first reason
    // found is the one printed.
    if (unfit.empty() && !RecordPlace(*installer))
        unfit = "has no uninstaller record: only a TolvaneSetup.exe of this version can carry a signed uninstaller";
    // Each step runs only when the one before it succeeded; a missing image prints either the
    // reason found above or, when there is none, that the file cannot be made into an uninstaller.
    const std::optional<std::string> bytes = unfit.empty() ? ReadWhole(setup) : std::nullopt;
    const std::optional<std::string> image = bytes ? unpack::UninstallerImageOf(*bytes) : std::nullopt;
    if (!image) {
        std::fprintf(stderr, "tolvane-pack: %s %s\n", setup.c_str(),
                     unfit.empty() ? "cannot be made into an uninstaller" : unfit.c_str());
        return kUnreadable;
    }
    // Written beside the output and renamed at the end, so that a failed write leaves nothing at
    // out.
    const std::string part = out + ".part";
    bool written = false;
    {
        File to = Open(part, "wb");
        written = to && std::fwrite(image->data(), 1, image->size(), to.get()) == image->size();
        // A failed close means data may not have reached the disk, so it counts as a failed write.
        if (to && std::fclose(to.release()) != 0) written = false;
    }
    if (!written || !RenameOver(part, out)) {
        RemoveFile(part);
        std::fprintf(stderr, "tolvane-pack: cannot write %s\n", out.c_str());
        return kUnreadable;
    }
    std::printf("%s: the uninstaller of %s, %llu bytes; sign it, then give it to build --uninstaller\n", out.c_str(),
                setup.c_str(), static_cast<unsigned long long>(image->size()));
    return kOk;
}

int BuildCarryingUninstaller(const std::string& source, const std::string& out, const std::string& program,
                             const std::string& setup, const std::string& beside, const std::string& uninstaller,
                             const SolidOptions& options) {
    // Checked before anything is built, so that a refused uninstaller leaves no output behind.
    const std::optional<std::string> carried = ReadUninstallerFor(uninstaller, setup);
    if (!carried) return kUnreadable;
    const int built = BuildInstaller(source, out, program, setup, beside, options);
    if (built != kOk) return built;
    // With a beside path the installer is that file and out holds the payload; otherwise the
    // installer is out itself.
    const std::string installer = beside.empty() ? out : beside;
    if (!CarryUninstaller(installer, *carried)) {
        // Only the installer is removed; with a beside path, the payload at out stays.
        RemoveFile(installer);
        std::fprintf(stderr, "tolvane-pack: cannot write %s\n", installer.c_str());
        return kUnreadable;
    }
    std::printf("%s: carries the uninstaller %s\n", installer.c_str(), uninstaller.c_str());
    return kOk;
}

int CheckCarriedUninstaller(const std::string& path, const InstallerFile& installer) {
    const std::optional<unpack::UninstallerRecordPlace> place = RecordPlace(installer);
    if (!place) return kOk;  // an installer built before it could carry one
    // The record is parsed only when all of its bytes lie inside the image that was read.
    const std::optional<unpack::UninstallerRecord> record =
        place->fileAt + unpack::kUninstallerRecordSize <= installer.image.size()
            ? unpack::ParseUninstallerRecord(installer.image.data() + place->fileAt, unpack::kUninstallerRecordSize)
            : std::nullopt;
    std::string problem;
    if (!record)
        problem = "record of the installer cannot be read";
    else if (record->length == 0)
        return kOk;
    else if (!unpack::CarriedUninstallerFits(*record, installer.layout, installer.fileSize))
        problem = "lies outside the installer's file, or in its signature (the file is cut short)";
    else if (PayloadDigest(path, record->offset, record->length) != record->sha256)
        problem = "does not match the SHA-256 in the installer's record";
    else
        return kOk;
    // Any single problem is printed as one finding, and the check then returns kProblems.
    PrintFinding("(uninstaller)", problem + ": the installer refuses it as damaged and writes nothing");
    std::fprintf(stderr, "tolvane-pack: 1 problem in %s\n", path.c_str());
    return kProblems;
}

}  // namespace pack
