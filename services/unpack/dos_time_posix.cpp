#include "services/unpack/entry_times.h"

namespace unpack {

namespace {

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days from 1601-01-01 to the first of January of year.
int64_t DaysBeforeYear(int64_t year) {
    const int64_t y = year - 1601;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

}  // namespace

// The fields are checked as Windows checks them: a day that the month does not
// have, or an hour, minute or second out of range, names no moment.
FileTime DosTimeToFileTime(uint32_t dosDateTime) {
    const int64_t year = 1980 + (dosDateTime >> 25);
    const unsigned month = dosDateTime >> 21 & 0x0F;
    const unsigned day = dosDateTime >> 16 & 0x1F;
    const unsigned hour = dosDateTime >> 11 & 0x1F;
    const unsigned minute = dosDateTime >> 5 & 0x3F;
    const unsigned second = (dosDateTime & 0x1F) * 2;
    static constexpr unsigned kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || hour > 23 || minute > 59 || second > 59) return 0;
    const unsigned monthDays = kMonthDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
    if (day < 1 || day > monthDays) return 0;
    int64_t days = DaysBeforeYear(year) + day - 1;
    for (unsigned m = 1; m < month; ++m) days += kMonthDays[m - 1] + (m == 2 && IsLeapYear(year) ? 1 : 0);
    constexpr int64_t kTicksPerSecond = 10000000LL;
    return static_cast<FileTime>(((days * 24 + hour) * 60 + minute) * 60 + second) * kTicksPerSecond;
}

}  // namespace unpack
