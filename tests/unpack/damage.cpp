/*
 * Makes damaged archives for the unpack tests. BaseArchives supplies entry lists that callers
 * write with WriteZip and load as bytes. Mutate then reads that valid archive's layout, picks one
 * entry and applies one to three damages drawn from eight kinds, each aimed at a header field or
 * at raw bytes. All choices come from the caller's mt19937, so one seed always gives the same
 * damage.
 */
#include "tests/unpack/damage.h"

#include <algorithm>
#include <iterator>

namespace fixtures {

namespace {

// The ranges of an archive's headers, where damage matters most.
std::vector<std::pair<std::size_t, std::size_t>> HeaderRanges(const Bytes& zip, const Layout& layout) {
    // The end record is 22 bytes. Central and local ranges cover the fixed part plus the name (46
    // and 30 bytes, name length at offsets 28 and 26), but not extra fields or comments.
    std::vector<std::pair<std::size_t, std::size_t>> ranges = {{layout.end, 22}};
    for (std::size_t i = 0; i < layout.central.size(); ++i) {
        ranges.push_back({layout.central[i], 46 + Get16(zip, layout.central[i] + 28)});
        ranges.push_back({layout.local[i], 30 + Get16(zip, layout.local[i] + 26)});
    }
    return ranges;
}

// Name prefixes that climb out of the target folder or name a root or drive.
const char* const kTraversals[] = {"../../", "..\\..\\", "/", "\\", "C:", "c:\\", "..", ".. /", "\\\\"};

}  // namespace

std::vector<std::vector<Entry>> BaseArchives() {
    // The fixed seed makes the noise the same on every run; as a stored entry it keeps its full
    // 700 bytes.
    std::mt19937 random(7);
    std::string noise(700, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::string text;
    for (int i = 0; i < 300; ++i) text += std::string("line ") + std::to_string(i) + "\n";
    Entry stamped = File("d/t.txt", "time");
    stamped.localExtra = ExtendedTimestamp(7, {1, 2, 3});
    Entry utf8 = File(reinterpret_cast<const char*>(u8"d/数.txt"), "u");
    utf8.flags = kUtf8Flag;
    Entry stored = File("s.bin", noise);
    stored.deflate = false;
    std::vector<Entry> many;
    // Twelve files m0 to m11 holding 0, 40, … 440 bytes of the text; m0 is empty.
    for (int i = 0; i < 12; ++i) many.push_back(File(std::string("m") + std::to_string(i), text.substr(0, 40 * i)));
    return {
        {Folder("d/"), File("d/a.txt", text), stored, stamped, utf8},
        {stored},
        many,
    };
}

Bytes Mutate(Bytes zip, std::mt19937& random) {
    const Layout layout = ReadLayout(zip);
    const auto ranges = HeaderRanges(zip, layout);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    // pick(0) would divide by zero, so the archive must have at least one entry, as every base
    // archive does.
    const std::size_t entry = pick(layout.central.size());
    // Edge values for sizes and offsets: zero, one, the largest signed and unsigned 32-bit values,
    // the archive's own size and one random value.
    const uint32_t values[] = {0, 1, 0x7FFFFFFF, 0xFFFFFFFF, static_cast<uint32_t>(zip.size()),
                               static_cast<uint32_t>(random())};
    const std::size_t kinds = 1 + pick(3);
    for (std::size_t k = 0; k < kinds && !zip.empty(); ++k) {
        switch (pick(8)) {
            case 0: {  // bit flips in a header
                const auto [start, length] = ranges[pick(ranges.size())];
                // The index is clamped to the last byte, so a range reaching past the end still
                // flips a byte inside the buffer.
                for (std::size_t n = 1 + pick(4); n-- > 0;) zip[std::min(start + pick(length), zip.size() - 1)] ^= 1u << pick(8);
                break;
            }
            case 1:  // bit flips anywhere, data included
                for (std::size_t n = 1 + pick(8); n-- > 0;) zip[pick(zip.size())] ^= 1u << pick(8);
                break;
            case 2:  // cut short
                // pick returns less than the size, so the archive always gets shorter and may
                // become empty. Returning at once keeps later kinds from using offsets past the
                // new end.
                zip.resize(pick(zip.size()));
                return zip;
            case 3:  // sizes: central compressed/uncompressed, local compressed/uncompressed
                // Central headers keep compressed and uncompressed sizes at offsets 20 and 24,
                // local headers at 18 and 22.
                Put32(zip, pick(2) ? layout.central[entry] + 20 + 4 * pick(2) : layout.local[entry] + 18 + 4 * pick(2),
                      values[pick(std::size(values))]);
                break;
            case 4:  // name or extra-field lengths
                // Central name, extra and comment lengths sit at offsets 28, 30 and 32, local name
                // and extra lengths at 26 and 28. XOR with a fresh random value spreads the
                // lengths beyond the table.
                Put16(zip, pick(2) ? layout.central[entry] + 28 + 2 * pick(3) : layout.local[entry] + 26 + 2 * pick(2),
                      static_cast<uint16_t>(values[pick(std::size(values))] ^ random()));
                break;
            case 5:  // offsets: an entry's local header, the directory's place or size
                // Either the entry's local header offset (central +42), or the end record's
                // directory size (+12) or directory offset (+16).
                Put32(zip, pick(2) ? layout.central[entry] + 42 : layout.end + 12 + 4 * pick(2),
                      values[pick(std::size(values))]);
                break;
            case 6:  // entry counts
                // The end record's two entry counts, at +8 and +10, get values from 0 to 19.
                Put16(zip, layout.end + 8 + 2 * pick(2), static_cast<uint16_t>(pick(20)));
                break;
            default: {  // a name that climbs out, in both headers, same length
                const std::string traversal = kTraversals[pick(std::size(kTraversals))];
                // Only bytes within the current name length are overwritten, so the header sizes
                // stay as they are. A longer traversal is cut short: "../../" in a 3-byte name
                // leaves "../".
                const std::size_t length = Get16(zip, layout.central[entry] + 28);
                for (std::size_t i = 0; i < length && i < traversal.size(); ++i) {
                    zip[layout.central[entry] + 46 + i] = static_cast<unsigned char>(traversal[i]);
                    zip[layout.local[entry] + 30 + i] = static_cast<unsigned char>(traversal[i]);
                }
            }
        }
    }
    return zip;
}

}  // namespace fixtures
