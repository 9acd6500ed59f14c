#include "support/TimeValue.h"

#include <cmath>
#include <ctime>

namespace {

// Each thread's own: an export run sets its group's convention without
// changing how another thread prints its times.
thread_local bool use24Hour = false;

// Days before the first of month m in a common year; 0 reads like January and
// 13 is the whole year.
constexpr int32_t CumulativeDays[14] = {0,   0,   31,  59,  90,  120, 151,
                                        181, 212, 243, 273, 304, 334, 365};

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

// Days from 1984-12-31 without the 16-bit cut and without the floor at 1985.
int64_t DayCount(int32_t year, int32_t month, int32_t day) {
    int64_t y = year;
    int64_t m = month;
    CarryMonths(y, m);
    // Months below 0 are not produced by any caller; they read like January.
    if (m < 0)
        m = 0;
    int64_t days = DaysBeforeYear(y) - DaysBeforeYear(1985) + CumulativeDays[m] + day;
    if (m > 2 && IsLeapYear(static_cast<int32_t>(y)))
        ++days;
    return days;
}

TimeValue Wrap32(int64_t value) {
    return static_cast<TimeValue>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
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
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

DayNum DayNumber(int32_t year, int32_t month, int32_t day) {
    int64_t y = year;
    int64_t m = month;
    CarryMonths(y, m);
    if (y < 1985)
        return 0;
    return static_cast<DayNum>(static_cast<uint64_t>(DayCount(year, month, day)));
}

void DayToDate(DayNum dayNumber, int32_t& year, int32_t& month, int32_t& day) {
    // Civil-from-days by Neri and Schneider's Euclidean affine functions, over
    // the proleptic Gregorian calendar counted from 0000-03-01 so that the leap
    // day comes last in each year. A 16-bit day number keeps every step within
    // unsigned 32 bits, and the divisions become multiplications.
    constexpr uint32_t DaysFromMarchYear0ToDay0 = 724946;
    const uint32_t n = dayNumber + DaysFromMarchYear0ToDay0;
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
    return Wrap32(static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second);
}

void SecondsToHms(int32_t seconds, int32_t& hour, int32_t& minute, int32_t& second) {
    hour = seconds / 3600;
    minute = seconds % 3600 / 60;
    second = seconds % 60;
}

TimeValue EncodeTimeValue(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                          int32_t second) {
    return Wrap32(static_cast<int64_t>(DayNumber(year, month, day)) * SecondsPerDay +
                  HmsToSeconds(hour, minute, second));
}

void DecodeTimeValue(TimeValue t, int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                     int32_t& minute, int32_t& second) {
    int32_t dayNumber = t / SecondsPerDay;
    int32_t seconds = t % SecondsPerDay;
    if (use24Hour && seconds == 0 && (dayNumber & 0xFFFF) != 0) {
        --dayNumber;
        seconds = SecondsPerDay;
    }
    DayToDate(static_cast<DayNum>(dayNumber), year, month, day);
    SecondsToHms(seconds, hour, minute, second);
}

TimeValue OffsetTimeValue(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                          int32_t second, int32_t addYears, int32_t addMonths, int32_t addDays,
                          int32_t addHours, int32_t addMinutes, int32_t addSeconds) {
    const int64_t b = static_cast<int64_t>(month) + addMonths - 1;
    const int64_t yearCarry = b >= 0 ? b / 12 : -((-b + 11) / 12);
    const int64_t newYear = static_cast<int64_t>(year) + addYears + yearCarry;
    const int64_t newMonth = b - yearCarry * 12 + 1;
    const TimeValue base = EncodeTimeValue(
        static_cast<int32_t>(newYear), static_cast<int32_t>(newMonth),
        static_cast<int32_t>(Wrap32(static_cast<int64_t>(day) + addDays)), hour, minute, second);
    return Wrap32(static_cast<int64_t>(base) + static_cast<int64_t>(addHours) * 3600 +
                  static_cast<int64_t>(addMinutes) * 60 + addSeconds);
}

TimeValue NextAlignedTime(TimeValue t, int32_t interval, TimeValue base) {
    if (interval == 0)
        return t;
    const int64_t q = (static_cast<int64_t>(t) + interval - base) / interval;
    return Wrap32(base + static_cast<int64_t>(interval) * q);
}

bool Use24HourConvention() {
    return use24Hour;
}

void SetUse24HourConvention(bool on) {
    use24Hour = on;
}

double TimeValueToDateTime(TimeValue t) {
    return TimeValueEpochDateTime + t / 86400.0;
}

TimeValue DateTimeToTimeValue(double dateTime) {
    // nearbyint rounds halves to even in the default rounding mode.
    const double seconds = std::nearbyint((dateTime - TimeValueEpochDateTime) * 86400.0);
    if (!(std::fabs(seconds) < 9.0e18))
        return 0;
    return Wrap32(static_cast<int64_t>(seconds));
}
