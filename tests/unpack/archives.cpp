/*
 * Builds ZIP fixtures with minizip and offers little-endian read and write helpers for 16- and
 * 32-bit fields. Together they let tests write an archive, load its bytes, find each record with
 * ReadLayout and patch fields with Put16 and Put32. StoredName decides which name bytes WriteZip
 * stores. ReadLayout relies on the archive having no comment, because it looks for the end record
 * exactly 22 bytes before the end.
 */
#include "tests/unpack/archives.h"

#include <minizip/zip.h>

#include <stdexcept>

#include "services/unpack/code_page.h"

namespace fixtures {

namespace {

// An unflagged name written in UTF-8 goes in stored in code page 936, as
// Windows archivers store it; bytes that are no such name go in as given.
std::string StoredName(const Entry& e) {
    if ((e.flags & kUtf8Flag) || e.nameAsGiven) return e.name;
    // Characters that code page 936 cannot hold make the conversion fail, and the UTF-8 bytes are
    // stored instead.
    return unpack::Utf8ToCodePage936(e.name).value_or(e.name);
}

}  // namespace

void WriteZip(const std::string& path, const std::vector<Entry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) throw std::runtime_error("zipOpen64 " + path);
    for (const Entry& e : entries) {
        zip_fileinfo info{};
        info.dosDate = e.dosTime;
        info.external_fa = e.external;
        // Method 0 stores the data uncompressed.
        const int method = e.deflate ? Z_DEFLATED : 0;
        // -MAX_WBITS asks zlib for raw deflate without a zlib header, as ZIP entries hold it.
        // 0x031E is passed as "version made by"; its high byte 3 marks Unix, so the high half of
        // external_fa is read as a Unix mode.
        const int opened = zipOpenNewFileInZip4_64(
            zip, StoredName(e).c_str(), &info, e.localExtra.empty() ? nullptr : e.localExtra.data(),
            static_cast<uInt>(e.localExtra.size()), nullptr, 0, nullptr, method, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
            DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0x031E, e.flags, 0);
        if (opened != ZIP_OK || zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())) != ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK)
            throw std::runtime_error("zip entry " + e.name);
    }
    if (zipClose(zip, nullptr) != ZIP_OK) throw std::runtime_error("zipClose " + path);
}

// Little-endian: the bytes {0x50, 0x4B} give 0x4B50. bytes.at throws std::out_of_range past the
// end.
uint16_t Get16(const Bytes& bytes, std::size_t at) { return static_cast<uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8); }
uint32_t Get32(const Bytes& bytes, std::size_t at) {
    return Get16(bytes, at) | static_cast<uint32_t>(Get16(bytes, at + 2)) << 16;
}
void Put16(Bytes& bytes, std::size_t at, uint16_t value) {
    bytes.at(at) = static_cast<unsigned char>(value);
    bytes.at(at + 1) = static_cast<unsigned char>(value >> 8);
}
void Put32(Bytes& bytes, std::size_t at, uint32_t value) {
    Put16(bytes, at, static_cast<uint16_t>(value));
    Put16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

Layout ReadLayout(const Bytes& zip) {
    Layout layout;
    // With fewer than 22 bytes the subtraction wraps to a huge value, and the first Get32 throws
    // out_of_range.
    layout.end = zip.size() - 22;
    if (Get32(zip, layout.end) != 0x06054b50) throw std::runtime_error("no end record");
    // The end record holds the central directory's start at offset 16 and its total entry count at
    // offset 10.
    std::size_t at = Get32(zip, layout.end + 16);
    for (unsigned i = 0; i < Get16(zip, layout.end + 10); ++i) {
        layout.central.push_back(at);
        // A central header holds its entry's local header offset at offset 42.
        layout.local.push_back(Get32(zip, at + 42));
        // The next header follows the 46 fixed bytes plus the name, extra-field and comment
        // lengths found at offsets 28, 30 and 32.
        at += 46 + Get16(zip, at + 28) + Get16(zip, at + 30) + Get16(zip, at + 32);
    }
    return layout;
}

Bytes ExtendedTimestamp(uint8_t flags, const std::vector<int32_t>& times) {
    Bytes field = {'U', 'T', 0, 0, flags};
    for (int32_t t : times)
        for (int shift = 0; shift < 32; shift += 8) field.push_back(static_cast<unsigned char>(static_cast<uint32_t>(t) >> shift));
    // The length excludes the 4-byte tag and length. For example, three times give 5 + 12 = 17
    // bytes and a length of 13.
    Put16(field, 2, static_cast<uint16_t>(field.size() - 4));
    return field;
}

}  // namespace fixtures
