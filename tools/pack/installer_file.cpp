/*
 * Reads a PE installer into memory, parses its layout and payload record, and writes a new
 * installer holding a record and, for a carried record, the payload after the image. ReadInstaller
 * yields the InstallerFile that UnfitForPayload, CarriedOffset and WriteInstaller take;
 * PayloadDigest hashes a byte range in the chunked form the record holds. Every file opened here
 * is held by File and closed when it leaves scope.
 */
#include "tools/pack/installer_file.h"

#include <algorithm>
#include <memory>

#include "tools/pack/files.h"
#include "tools/pack/pe_checksum.h"
#include "tools/pack/sha256.h"

namespace pack {

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// An OpenFile failure leaves the File empty, which callers test before use; unique_ptr does not
// call fclose on null.
File Open(const std::string& path, const char* mode) { return File(OpenFile(path, mode), std::fclose); }

// Leaves the position at the end, so a caller that reads afterwards must seek back first; -1 when
// the seek fails.
int64_t SizeOf(std::FILE* file) { return SeekFile(file, 0, SEEK_END) == 0 ? TellFile(file) : -1; }

// The most a signed file may hold: the certificate table's fields are 32-bit.
constexpr uint64_t kLargestSignable = 0xFFFFFFFFull;

}  // namespace

bool LooksLikeProgram(const std::string& path) {
    File file = Open(path, "rb");
    char head[2] = {};
    // Only the two bytes M and Z are tested; a file that cannot be opened or is shorter than two
    // bytes is not a program.
    return file && std::fread(head, 1, 2, file.get()) == 2 && head[0] == 'M' && head[1] == 'Z';
}

std::optional<InstallerFile> ReadInstaller(const std::string& path) {
    File file = Open(path, "rb");
    InstallerFile installer;
    const int64_t size = file ? SizeOf(file.get()) : -1;
    if (size < 0 || SeekFile(file.get(), 0, SEEK_SET) != 0) {
        std::fprintf(stderr, "tolvane-pack: cannot read %s\n", path.c_str());
        return std::nullopt;
    }
    installer.fileSize = static_cast<uint64_t>(size);
    // The headers and section table lie in the first pages; the image follows.
    std::vector<uint8_t> head(static_cast<std::size_t>(std::min<int64_t>(size, 1 << 16)));
    std::optional<unpack::ImageLayout> layout;
    if (std::fread(head.data(), 1, head.size(), file.get()) == head.size())
        layout = unpack::ReadImageLayout(head.data(), head.size(), unpack::ImageForm::File);
    if (!layout || layout->sectionsEnd > installer.fileSize) {
        std::fprintf(stderr, "tolvane-pack: %s is not a Windows program\n", path.c_str());
        return std::nullopt;
    }
    installer.layout = *layout;
    installer.image.resize(static_cast<std::size_t>(layout->sectionsEnd));
    // A stripped image keeps a string table for its long section names: it
    // is the image's, its length in its first four bytes.
    const uint64_t tail = installer.fileSize - layout->sectionsEnd;
    uint8_t length[4] = {};
    // The tail joins the image only when the symbol table pointer sits at the end of the sections
    // with no symbols and the tail's little-endian first four bytes equal its own length: a
    // 42-byte tail must begin 2A 00 00 00.
    if (layout->symbolTableAt == layout->sectionsEnd && layout->symbolCount == 0 && tail >= 4 &&
        SeekFile(file.get(), static_cast<int64_t>(layout->sectionsEnd), SEEK_SET) == 0 &&
        std::fread(length, 1, 4, file.get()) == 4 &&
        (uint64_t{length[0]} | uint64_t{length[1]} << 8 | uint64_t{length[2]} << 16 | uint64_t{length[3]} << 24) == tail)
        installer.image.resize(static_cast<std::size_t>(installer.fileSize));
    if (SeekFile(file.get(), 0, SEEK_SET) != 0 ||
        std::fread(installer.image.data(), 1, installer.image.size(), file.get()) != installer.image.size()) {
        std::fprintf(stderr, "tolvane-pack: cannot read %s\n", path.c_str());
        return std::nullopt;
    }
    unpack::ImageLayout inFile = *layout;
    // The record is read at its file offset; installer.layout keeps its own recordAt unchanged.
    inFile.recordAt = inFile.recordFileAt;
    installer.record = unpack::ImageRecord(installer.image.data(), installer.image.size(), inFile);
    return installer;
}

// Checks run in order and the first failing one names the reason; an image that took in a string
// table has image.size() equal to fileSize and passes the last check.
std::string UnfitForPayload(const InstallerFile& installer) {
    if (!installer.layout.hasRecordSection || !installer.record)
        return "has no payload record: only a TolvaneSetup.exe of this version can carry a payload";
    if (installer.record->kind != unpack::PayloadKind::None) return "has a payload already: give the plain installer";
    if (installer.layout.certificateAt) return "is signed: sign the output instead, after the payload is in";
    if (installer.layout.symbolCount || installer.fileSize != installer.image.size())
        return "has data after its sections (symbols or a payload): give the stripped installer";
    return {};
}

std::optional<uint64_t> CarriedOffset(const InstallerFile& installer, uint64_t payloadLength) {
    const uint64_t align = std::max<uint64_t>(installer.layout.fileAlignment, 1);
    // Rounds the image size up to the file alignment, 0 taken as 1: 0x5A10 bytes at alignment
    // 0x200 give 0x5C0F / 0x200 = 0x2E, so 0x5C00.
    const uint64_t offset = (installer.image.size() + align - 1) / align * align;
    if (payloadLength > kLargestSignable || offset + payloadLength > kLargestSignable) return std::nullopt;
    return offset;
}

std::optional<std::array<uint8_t, 32>> PayloadDigest(const std::string& path, uint64_t offset, uint64_t length) {
    File file = Open(path, "rb");
    if (!file || SeekFile(file.get(), static_cast<int64_t>(offset), SEEK_SET) != 0) return std::nullopt;
    Sha256 digests;
    // Each kDigestChunk bytes get their own SHA-256, the last piece possibly shorter, and the
    // result is the SHA-256 of those digests end to end: two and a half chunks hash 96 bytes at
    // the end. A zero length gives the digest of no bytes.
    std::vector<uint8_t> chunk(static_cast<std::size_t>(std::min(length, unpack::kDigestChunk)));
    while (length) {
        const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(length, chunk.size()));
        if (std::fread(chunk.data(), 1, want, file.get()) != want) return std::nullopt;
        Sha256 hash;
        hash.Add(chunk.data(), want);
        const std::array<uint8_t, 32> digest = hash.Finish();
        digests.Add(digest.data(), digest.size());
        length -= want;
    }
    return digests.Finish();
}

bool WriteInstaller(const InstallerFile& installer, const unpack::PayloadRecord& record, const std::string& payload,
                    const std::string& out) {
    std::vector<uint8_t> image = installer.image;
    const auto encoded = unpack::EncodePayloadRecord(record);
    std::copy(encoded.begin(), encoded.end(), image.begin() + static_cast<std::ptrdiff_t>(installer.layout.recordFileAt));
    // The checksum field is zeroed before the bytes are summed, and the sum goes into it only
    // after every byte has passed through put.
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(installer.layout.checksumAt), 4, uint8_t{0});

    const std::string part = out + ".part";
    bool written = false;
    {
        File to = Open(part, "wb");
        PeChecksum checksum;
        auto put = [&](const uint8_t* data, std::size_t length) {
            checksum.Add(data, length);
            return std::fwrite(data, 1, length, to.get()) == length;
        };
        written = to && put(image.data(), image.size());
        if (written && record.kind == unpack::PayloadKind::Carried) {
            // Zero bytes fill from the image's end to record.offset, so the payload starts where
            // the record says.
            const std::vector<uint8_t> padding(static_cast<std::size_t>(record.offset - image.size()));
            File from = Open(payload, "rb");
            std::vector<uint8_t> buffer(1 << 20);
            written = from && put(padding.data(), padding.size());
            uint64_t left = record.length;
            while (written && left) {
                const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(left, buffer.size()));
                written = std::fread(buffer.data(), 1, want, from.get()) == want && put(buffer.data(), want);
                left -= want;
            }
        }
        const uint32_t sum = checksum.Finish();
        const uint8_t field[4] = {static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8),
                                  static_cast<uint8_t>(sum >> 16), static_cast<uint8_t>(sum >> 24)};
        written = written && SeekFile(to.get(), static_cast<int64_t>(installer.layout.checksumAt), SEEK_SET) == 0 &&
                  std::fwrite(field, 1, 4, to.get()) == 4;
        // Closing is checked because buffered bytes are only flushed then.
        if (to && std::fclose(to.release()) != 0) written = false;
    }
    // On any failure, renaming included, the part file is removed and out is left as it was.
    if (!written || !RenameOver(part, out)) {
        RemoveFile(part);
        return false;
    }
    return true;
}

int64_t FileSize(const std::string& path) {
    File file = Open(path, "rb");
    return file ? SizeOf(file.get()) : -1;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    // Keeps the separator, "/" or "\": "dir\setup.exe" gives "dir\", and a bare name gives "" so
    // the file beside it is named alone.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace pack
