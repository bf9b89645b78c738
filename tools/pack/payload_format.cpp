#include "tools/pack/payload_format.h"

#include <algorithm>
#include <limits>

#include "services/unpack/name_rules.h"

namespace pack {

namespace {

constexpr uint32_t kUnixFile = 0100644u << 16;          // rw-r--r--: a normal file to the installer
constexpr uint32_t kUnixReadOnlyFile = 0100444u << 16;  // r--r--r--
constexpr uint32_t kUnixFolder = 040755u << 16;
constexpr uint32_t kDosReadOnly = 0x01;
constexpr uint32_t kDosFolder = 0x10;

// Days since 1970-01-01 as a civil date (proleptic Gregorian).
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

// Unix seconds as an MS-DOS date and time, within what that form can hold (1980 to 2107).
uint32_t DosDateTime(int64_t seconds) {
    constexpr int64_t kFirst = 315532800;   // 1980-01-01 00:00:00
    constexpr int64_t kLast = 4354819198;   // 2107-12-31 23:59:58
    seconds = std::clamp(seconds, kFirst, kLast);
    const int64_t days = seconds / 86400, rest = seconds % 86400;
    int64_t year;
    unsigned month, day;
    CivilFromDays(days, year, month, day);
    const auto hour = static_cast<uint32_t>(rest / 3600), minute = static_cast<uint32_t>(rest / 60 % 60),
               second = static_cast<uint32_t>(rest % 60);
    return static_cast<uint32_t>(year - 1980) << 25 | month << 21 | day << 16 | hour << 11 | minute << 5 | second / 2;
}

void Put(std::vector<unsigned char>& bytes, uint32_t value, int length) {
    for (int i = 0; i < length; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The extended timestamp: last write, last access and creation all the file's
// last write (reading it must not change the payload) in the local header,
// the last write alone in the central directory.
std::vector<unsigned char> ExtendedTimestamp(int32_t seconds, int times) {
    std::vector<unsigned char> field = {'U', 'T'};
    Put(field, static_cast<uint32_t>(1 + 4 * times), 2);
    field.push_back(0x07);
    for (int i = 0; i < times; ++i) Put(field, static_cast<uint32_t>(seconds), 4);
    return field;
}

}  // namespace

EntryHeader MakeEntryHeader(bool folder, bool readOnly, int64_t modified, std::optional<int64_t> latest) {
    EntryHeader header;
    if (folder) {
        // The installer sets no time on a folder; a fixed one keeps the folder's own out of the payload.
        header.dosDate = DosDateTime(0);
        header.externalAttributes = kUnixFolder | kDosFolder;
        return header;
    }
    if (latest) modified = std::min(modified, *latest);
    const auto seconds = static_cast<int32_t>(std::clamp<int64_t>(modified, std::numeric_limits<int32_t>::min(),
                                                                  std::numeric_limits<int32_t>::max()));
    header.dosDate = DosDateTime(seconds);
    header.externalAttributes = readOnly ? kUnixReadOnlyFile | kDosReadOnly : kUnixFile;
    header.localExtra = ExtendedTimestamp(seconds, 3);
    header.centralExtra = ExtendedTimestamp(seconds, 1);
    return header;
}

std::string UnusablePathText(const std::string& utf8Name, std::size_t pathLength) {
    std::string name = utf8Name;
    std::replace(name.begin(), name.end(), '/', '\\');
    if (!unpack::StaysInside(name)) return "reaches outside the install folder";
    if (unpack::NamesDevice(name)) return "is the name of a device on Windows";
    return "makes a path of " + std::to_string(pathLength) + " characters under " + kInstallFolder +
           "\\, where Windows allows 259";
}

}  // namespace pack
