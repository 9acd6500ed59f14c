#include "support/TimeValue.h"

#include <cmath>
#include <ctime>

namespace {

// Days before the first of month m in a common year; 0 reads like January and
// 13 is the whole year.
constexpr int32_t CumulativeDays[14] = {0,   0,   31,  59,  90,  120, 151,
                                        181, 212, 243, 273, 304, 334, 365};

bool IsLeap(int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int64_t DaysBeforeYear(int64_t year) {
    const int64_t y = year - 1;
    return 365 * y + y / 4 - y / 100 + y / 400;
}

// Moves months above 13 into years (13 itself stays: January of the next year).
void CarryMonths(int64_t& year, int64_t& month) {
    if (month > 13) {
        const int64_t carry = (month - 2) / 12;
        year += carry;
        month -= 12 * carry;
    }
}

// Days from 1984-12-31 without the floor at 1985. The fields are 64 bits
// wide so that no offset added to them can wrap.
int64_t DayCount(int64_t year, int64_t month, int64_t day) {
    CarryMonths(year, month);
    // Months below 0 are not produced by any caller; they read like January.
    if (month < 0)
        month = 0;
    int64_t days = DaysBeforeYear(year) - DaysBeforeYear(1985) + CumulativeDays[month] + day;
    if (month > 2 && IsLeap(year))
        ++days;
    return days;
}

// The day number of a date; every date before 1985 is day 0.
int64_t DaysFrom1985(int64_t year, int64_t month, int64_t day) {
    int64_t y = year;
    int64_t m = month;
    CarryMonths(y, m);
    return y < 1985 ? 0 : DayCount(year, month, day);
}

TimeValue Encode(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                 int64_t second) {
    return DaysFrom1985(year, month, day) * SecondsPerDay + hour * 3600 + minute * 60 + second;
}

} // namespace

TimeValue CurrentTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return EncodeTimeValue(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min, local.tm_sec);
}

bool IsLeapYear(int32_t year) {
    return IsLeap(year);
}

DayNum DayNumber(int32_t year, int32_t month, int32_t day) {
    // Exact up to the year 5,000,000, far beyond any date that is handled.
    return static_cast<DayNum>(DaysFrom1985(year, month, day));
}

void DayToDate(DayNum dayNumber, int32_t& year, int32_t& month, int32_t& day) {
    // Civil-from-days by Neri and Schneider's Euclidean affine functions, over
    // the proleptic Gregorian calendar counted from 0000-03-01 so that the leap
    // day comes last in each year. The steps stay within unsigned 32 bits, and
    // the divisions become multiplications; the date is exact for the years 0
    // to 2,900,000.
    constexpr uint32_t DaysFromMarchYear0ToDay0 = 724946;
    const uint32_t n = static_cast<uint32_t>(dayNumber) + DaysFromMarchYear0ToDay0;
    const uint32_t centuryPart = 4 * n + 3;
    const uint32_t century = centuryPart / 146097;
    const uint32_t dayOfCentury = centuryPart % 146097 / 4;
    // The high half of the product is the year of the century, the low half
    // leads to the day of that year.
    const uint64_t yearPart = uint64_t{2939745} * (4 * dayOfCentury + 3);
    const auto yearOfCentury = static_cast<uint32_t>(yearPart >> 32);
    const uint32_t dayOfYear = static_cast<uint32_t>(yearPart) / 2939745 / 4;
    const uint32_t monthPart = 2141 * dayOfYear + 197913;
    // January and February end the year that began in March.
    const uint32_t nextYear = dayOfYear >= 306 ? 1 : 0;
    year = static_cast<int32_t>(100 * century + yearOfCentury + nextYear);
    month = static_cast<int32_t>((monthPart >> 16) - 12 * nextYear);
    day = static_cast<int32_t>((monthPart & 0xFFFF) / 2141 + 1);
}

int IsoWeekday(int32_t year, int32_t month, int32_t day) {
    // Day 0, 1984-12-31, was a Monday.
    const int64_t days = DayCount(year, month, day);
    return static_cast<int>(((days % 7) + 7) % 7) + 1;
}

int32_t HmsToSeconds(int32_t hour, int32_t minute, int32_t second) {
    // A duration of 32 bits, as "%t" prints it; a longer one wraps.
    return static_cast<int32_t>(int64_t{hour} * 3600 + int64_t{minute} * 60 + second);
}

void SecondsToHms(int32_t seconds, int32_t& hour, int32_t& minute, int32_t& second) {
    hour = seconds / 3600;
    minute = seconds % 3600 / 60;
    second = seconds % 60;
}

TimeValue EncodeTimeValue(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                          int32_t second) {
    return Encode(year, month, day, hour, minute, second);
}

void DecodeTimeValue(TimeValue t, int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                     int32_t& minute, int32_t& second, bool use24Hour) {
    // Rounded down, so that an instant before the epoch decodes as its own date.
    int64_t dayNumber = t / SecondsPerDay;
    int64_t seconds = t % SecondsPerDay;
    if (seconds < 0) {
        seconds += SecondsPerDay;
        --dayNumber;
    }
    if (use24Hour && seconds == 0 && dayNumber != 0) {
        --dayNumber;
        seconds = SecondsPerDay;
    }
    DayToDate(static_cast<DayNum>(dayNumber), year, month, day);
    SecondsToHms(static_cast<int32_t>(seconds), hour, minute, second);
}

TimeValue OffsetTimeValue(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                          int32_t second, int32_t addYears, int32_t addMonths, int32_t addDays,
                          int32_t addHours, int32_t addMinutes, int32_t addSeconds) {
    const int64_t b = int64_t{month} + addMonths - 1;
    const int64_t yearCarry = b >= 0 ? b / 12 : -((-b + 11) / 12);
    return Encode(int64_t{year} + addYears + yearCarry, b - yearCarry * 12 + 1,
                  int64_t{day} + addDays, int64_t{hour} + addHours, int64_t{minute} + addMinutes,
                  int64_t{second} + addSeconds);
}

TimeValue NextAlignedTime(TimeValue t, int32_t interval, TimeValue base) {
    if (interval == 0)
        return t;
    const TimeValue q = (t + interval - base) / interval;
    return base + TimeValue{interval} * q;
}

double TimeValueToDateTime(TimeValue t) {
    return TimeValueEpochDateTime + static_cast<double>(t) / 86400.0;
}

TimeValue DateTimeToTimeValue(double dateTime) {
    // nearbyint rounds halves to even in the default rounding mode.
    const double seconds = std::nearbyint((dateTime - TimeValueEpochDateTime) * 86400.0);
    // Beyond, the conversion would be undefined; no calendar date lies there.
    if (!(std::fabs(seconds) < 9.0e18))
        return 0;
    return static_cast<TimeValue>(seconds);
}
