#pragma once

#include <cstdint>

// Seconds since 1984-12-31 00:00:00 local wall-clock time; 0 doubles as "no time".
// 64 bits: a 32-bit count ends in January 2053.
using TimeValue = int64_t;
// Days since 1984-12-31 (day 1 is 1985-01-01); negative before it.
using DayNum = int32_t;

inline constexpr int32_t SecondsPerDay = 86400;
// The epoch of time values as a calendar date-time (days since 1899-12-30).
inline constexpr double TimeValueEpochDateTime = 31047.0;

// The instants the program handles: from 01/01/1985 00:00:00, the first with
// a date (every earlier date composes to day 0, which holds only a time of
// day), to 12/31/9999 23:59:59, the last whose "%j" text has a four-digit year.
inline constexpr TimeValue FirstTimeValue = SecondsPerDay;
// 2927418 is the day number of 9999-12-31.
inline constexpr TimeValue LastTimeValue = TimeValue{2927418} * SecondsPerDay + SecondsPerDay - 1;
inline constexpr bool IsTimeValueInRange(TimeValue t) {
    return t >= FirstTimeValue && t <= LastTimeValue;
}

TimeValue CurrentTime();

DayNum DayNumber(int32_t year, int32_t month, int32_t day);
bool IsLeapYear(int32_t year);
void DayToDate(DayNum dayNumber, int32_t& year, int32_t& month, int32_t& day);
int IsoWeekday(int32_t year, int32_t month, int32_t day);

int32_t HmsToSeconds(int32_t hour, int32_t minute, int32_t second);
void SecondsToHms(int32_t seconds, int32_t& hour, int32_t& minute, int32_t& second);

TimeValue EncodeTimeValue(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                          int32_t second);
// With use24Hour, the 24-hour convention of a group with Use 24 Hour, a time
// value exactly on a midnight (but the first, of day 0) decodes as 24:00:00 of
// the day before. Encoding is the same either way.
void DecodeTimeValue(TimeValue t, int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                     int32_t& minute, int32_t& second, bool use24Hour = false);

TimeValue OffsetTimeValue(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                          int32_t second, int32_t addYears, int32_t addMonths, int32_t addDays,
                          int32_t addHours, int32_t addMinutes, int32_t addSeconds);

TimeValue NextAlignedTime(TimeValue t, int32_t interval, TimeValue base);

double TimeValueToDateTime(TimeValue t);
TimeValue DateTimeToTimeValue(double dateTime);
