/*
 * Checks the time-value helpers, which count seconds from midnight at the start of 1984-12-31.
 * Under that count 1985-01-01 00:00 encodes as 86400, and a value divided by 86400 gives its day
 * number. The tests cover encoding and decoding, day numbers that normalize out-of-range months
 * and days, the range from 1985 to 9999, the 24-hour decoding option, calendar offsets, aligned
 * times, ISO weekdays, hour-minute-second splits, calendar date-time doubles and the current local
 * time. Fields and Decode let each expectation compare all six parts at once.
 */
#include "support/TimeValue.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Holds the six date and time parts in one value; the defaulted equality lets EXPECT_EQ compare
// whole results.
struct Fields {
    int32_t year, month, day, hour, minute, second;
    bool operator==(const Fields&) const = default;
};

// GoogleTest finds this overload by argument lookup and uses it to print Fields in failure
// messages as year-month-day hour:minute:second.
void PrintTo(const Fields& f, std::ostream* os) {
    *os << f.year << '-' << f.month << '-' << f.day << ' ' << f.hour << ':' << f.minute << ':'
        << f.second;
}

// Wraps the out-parameter decoder so that a result compares as one value; use24Hour defaults to
// false, so an exact midnight decodes as hour 0 of the next day.
Fields Decode(TimeValue t, bool use24Hour = false) {
    Fields f{};
    DecodeTimeValue(t, f.year, f.month, f.day, f.hour, f.minute, f.second, use24Hour);
    return f;
}

TEST(TimeValue, EncodeKnownInstants) {
    EXPECT_EQ(EncodeTimeValue(1985, 1, 1, 0, 0, 0), 86400);
    // Day 7305 is 2004-12-31, and 7305 * 86400 + 13 * 3600 + 45 * 60 = 631201500.
    EXPECT_EQ(EncodeTimeValue(2004, 12, 31, 13, 45, 0), 631201500);
    // Hour 24 is accepted and lands on the same value as midnight of the next day.
    EXPECT_EQ(EncodeTimeValue(2004, 12, 31, 24, 0, 0), 631238400);
    EXPECT_EQ(EncodeTimeValue(2005, 1, 1, 0, 0, 0), 631238400);
    EXPECT_EQ(EncodeTimeValue(2053, 1, 18, 3, 14, 7), 2147483647);
}

// Past the end of a 32-bit count (2053) and of a 16-bit day number (2164),
// up to the last instant handled; the count is a plain 64-bit number here.
TEST(TimeValue, InstantsAfter2053EncodeAndDecode) {
    struct Case {
        Fields fields;
        int64_t t;
    };
    const Case cases[] = {
        {{2053, 1, 18, 3, 14, 8}, 2147483648},      {{2060, 2, 29, 12, 0, 0}, 2371982400},
        {{2100, 2, 28, 23, 59, 59}, 3634243199},    {{2100, 3, 1, 0, 0, 0}, 3634243200},
        {{2164, 6, 6, 0, 0, 0}, 5662310400},        {{9999, 1, 1, 0, 0, 0}, 252897465600},
        {{9999, 12, 31, 23, 59, 59}, 252929001599},
    };
    for (const Case& c : cases) {
        const Fields& f = c.fields;
        EXPECT_EQ(EncodeTimeValue(f.year, f.month, f.day, f.hour, f.minute, f.second), c.t) << c.t;
        // The day number of each instant is its count of whole days, so it must equal the value
        // divided by 86400.
        EXPECT_EQ(DayNumber(f.year, f.month, f.day), c.t / 86400) << c.t;
        EXPECT_EQ(Decode(c.t), f) << c.t;
    }
}

TEST(TimeValue, TheRangeHandledRunsFrom1985To9999) {
    // The first handled value is 86400, so 0, which is midnight of day 0, falls outside the range.
    EXPECT_EQ(FirstTimeValue, EncodeTimeValue(1985, 1, 1, 0, 0, 0));
    EXPECT_EQ(LastTimeValue, EncodeTimeValue(9999, 12, 31, 23, 59, 59));
    struct Case {
        TimeValue t;
        bool handled;
    };
    const Case cases[] = {
        {0, false},
        {FirstTimeValue - 1, false},
        {FirstTimeValue, true},
        {2147483648, true},
        {LastTimeValue, true},
        {LastTimeValue + 1, false},
        {-FirstTimeValue, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsTimeValueInRange(c.t), c.handled) << c.t;
}

TEST(TimeValue, DayNumberRunsOverMonthsAndYears) {
    struct Case {
        int32_t year, month, day;
        DayNum expected;
    };
    // Months past 12 carry into the following years, and days past a month's end or below 1 spill
    // into the neighbouring months. For example, 2000-02-30 is 2000-03-01, and 1984-25-01 is
    // 1986-01-01, which is day 366 because 1985 has 365 days. An all-zero date also gives 0.
    const Case cases[] = {
        {1984, 12, 31, 0},   {0, 0, 0, 0},        {1985, 1, 1, 1},     {2004, 12, 31, 7305},
        {2000, 2, 30, 5539}, {2000, 3, 1, 5539},  {2004, 13, 1, 7306}, {2005, 1, 1, 7306},
        {2004, 3, 0, 6999},  {2004, 2, 29, 6999}, {1984, 25, 1, 366},  {1984, 14, 1, 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayNumber(c.year, c.month, c.day), c.expected)
            << c.year << '-' << c.month << '-' << c.day;
    EXPECT_EQ(DayNumber(2004, 14, 1), DayNumber(2005, 2, 1));
    EXPECT_EQ(DayNumber(2005, 1, 0), DayNumber(2004, 12, 31));
    // Day -1 counts back two days from the first of the month.
    EXPECT_EQ(DayNumber(2004, 1, -1), DayNumber(2003, 12, 30));
}

TEST(TimeValue, DayToDateInvertsDayNumber) {
    // Every day from 1 to 65535 must round-trip through DayNumber and come back as a normal date,
    // with a day of at least 1 and a month of at most 12.
    for (int d = 1; d <= 65535; ++d) {
        int32_t y, m, day;
        DayToDate(static_cast<DayNum>(d), y, m, day);
        ASSERT_EQ(DayNumber(y, m, day), d) << y << '-' << m << '-' << day;
        ASSERT_GE(day, 1);
        ASSERT_LE(m, 12);
    }
    struct Case {
        DayNum dayNumber;
        int32_t year, month, day;
    };
    // Day 0 is 1984-12-31, and day 2927418 is the last day of 9999.
    const Case cases[] = {
        {0, 1984, 12, 31},   {1, 1985, 1, 1},      {5538, 2000, 2, 29},     {5539, 2000, 3, 1},
        {6999, 2004, 2, 29}, {7305, 2004, 12, 31}, {42062, 2100, 2, 28},    {42063, 2100, 3, 1},
        {65535, 2164, 6, 5}, {65536, 2164, 6, 6},  {2927418, 9999, 12, 31},
    };
    for (const Case& c : cases) {
        int32_t y, m, d;
        DayToDate(c.dayNumber, y, m, d);
        EXPECT_EQ(Fields({y, m, d, 0, 0, 0}), Fields({c.year, c.month, c.day, 0, 0, 0}))
            << c.dayNumber;
    }
}

TEST(TimeValue, DecodeFollowsThe24HourConvention) {
    struct Case {
        TimeValue t;
        bool use24;
        Fields expected;
    };
    // With use24, the exact midnight 631238400 decodes as hour 24 of the day before; one second
    // later, and the value 0, decode the same either way.
    const Case cases[] = {
        {0, false, {1984, 12, 31, 0, 0, 0}},          {0, true, {1984, 12, 31, 0, 0, 0}},
        {631238400, false, {2005, 1, 1, 0, 0, 0}},    {631238400, true, {2004, 12, 31, 24, 0, 0}},
        {631238401, false, {2005, 1, 1, 0, 0, 1}},    {631238401, true, {2005, 1, 1, 0, 0, 1}},
        {631201500, true, {2004, 12, 31, 13, 45, 0}}, {2147483647, false, {2053, 1, 18, 3, 14, 7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.t, c.use24), c.expected) << c.t << (c.use24 ? " 24h" : "");
}

TEST(TimeValue, OffsetCarriesMonthsIntoYearsWithoutClampingDays) {
    struct Case {
        Fields from;
        int32_t years, months, days, hours, minutes, seconds;
        Fields expected;
    };
    // Months are carried into years first and the day is kept as it is, so a day beyond the new
    // month's length runs on. For example, 2004-03-31 minus one month is 2004-02-31, which is
    // 2004-03-02 in a leap year, and 2005-01-31 plus one month becomes 2005-03-03.
    const Case cases[] = {
        {{2004, 1, 15, 0, 0, 0}, 0, -1, 0, 0, 0, 0, {2003, 12, 15, 0, 0, 0}},
        {{2004, 1, 15, 0, 0, 0}, 0, -13, 0, 0, 0, 0, {2002, 12, 15, 0, 0, 0}},
        {{2004, 1, 15, 0, 0, 0}, 0, 11, 0, 0, 0, 0, {2004, 12, 15, 0, 0, 0}},
        {{2004, 1, 15, 0, 0, 0}, 0, 12, 0, 0, 0, 0, {2005, 1, 15, 0, 0, 0}},
        {{2004, 3, 31, 0, 0, 0}, 0, -1, 0, 0, 0, 0, {2004, 3, 2, 0, 0, 0}},
        {{2005, 1, 31, 0, 0, 0}, 0, 1, 0, 0, 0, 0, {2005, 3, 3, 0, 0, 0}},
        {{2004, 12, 29, 14, 0, 0}, 0, 0, 0, -6, 0, 0, {2004, 12, 29, 8, 0, 0}},
        {{2004, 12, 31, 23, 0, 0}, 0, 0, 0, 2, -30, 5, {2005, 1, 1, 0, 30, 5}},
        {{2004, 2, 29, 0, 0, 0}, 1, 0, 0, 0, 0, 0, {2005, 3, 1, 0, 0, 0}},
        // Offsets that reach far past 2053 do not wrap around.
        {{2004, 1, 1, 0, 0, 0}, 0, 0, 0, 1000000, 0, 0, {2118, 1, 29, 16, 0, 0}},
        {{2004, 12, 29, 14, 0, 0}, 7995, 0, 0, 0, 0, 0, {9999, 12, 29, 14, 0, 0}},
        {{2004, 12, 29, 14, 0, 0}, 9000, 0, 0, 0, 0, 0, {11004, 12, 29, 14, 0, 0}},
    };
    for (const Case& c : cases) {
        const TimeValue t = OffsetTimeValue(c.from.year, c.from.month, c.from.day, c.from.hour,
                                            c.from.minute, c.from.second, c.years, c.months, c.days,
                                            c.hours, c.minutes, c.seconds);
        // Results are not held to the range that IsTimeValueInRange accepts, as the year 11004
        // case shows.
        EXPECT_EQ(Decode(t), c.expected);
    }
}

TEST(TimeValue, NextAlignedTime) {
    struct Case {
        TimeValue t;
        int32_t interval;
        TimeValue base, expected;
    };
    // From a time on or after base, the result is the next point base + k * interval strictly
    // after t. So 7200 in hourly steps gives 10800, 7199 gives 7200, and 3601 in steps of 900 from
    // 3600 gives 4500. An interval of 0 returns t unchanged.
    const Case cases[] = {
        {7200, 3600, 0, 10800}, {7199, 3600, 0, 7200},   {5000, 0, 0, 5000},
        {100, 600, 3600, 1200}, {3601, 900, 3600, 4500}, {631201500, 86400, 0, 631238400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextAlignedTime(c.t, c.interval, c.base), c.expected) << c.t;
}

TEST(TimeValue, IsoWeekday) {
    // Weekdays run from 1 for Monday to 7 for Sunday, and dates before 1985 are accepted.
    EXPECT_EQ(IsoWeekday(2004, 12, 31), 5);
    EXPECT_EQ(IsoWeekday(2004, 12, 26), 7);
    EXPECT_EQ(IsoWeekday(2004, 12, 27), 1);
    EXPECT_EQ(IsoWeekday(1984, 12, 31), 1);
    EXPECT_EQ(IsoWeekday(1970, 1, 1), 4);
    EXPECT_EQ(IsoWeekday(2026, 12, 12), 6);
}

TEST(TimeValue, HmsConversions) {
    // The parts are not held to clock ranges: a negative minute gives a negative total, 25 hours
    // stay 25 hours, and 90061 seconds split into 25, 1 and 1.
    EXPECT_EQ(HmsToSeconds(1, 2, 3), 3723);
    EXPECT_EQ(HmsToSeconds(0, -1, 0), -60);
    EXPECT_EQ(HmsToSeconds(25, 0, 0), 90000);
    int32_t h, m, s;
    SecondsToHms(90061, h, m, s);
    EXPECT_EQ(Fields({h, m, s, 0, 0, 0}), Fields({25, 1, 1, 0, 0, 0}));
}

TEST(TimeValue, CalendarDateTimeConversions) {
    // A date-time counts days as whole units, with value 0 at 31047.0, so 129600 seconds, a day
    // and a half, is 31048.5.
    EXPECT_DOUBLE_EQ(TimeValueToDateTime(0), 31047.0);
    EXPECT_DOUBLE_EQ(TimeValueToDateTime(129600), 31048.5);
    EXPECT_EQ(DateTimeToTimeValue(31048.5), 129600);
    EXPECT_EQ(DateTimeToTimeValue(TimeValueToDateTime(631201500)), 631201500);
    // Fractions of a second round to the nearest second on both sides of 31047.0, so 1.4 s gives
    // 1, 1.6 s gives 2 and -1.6 s gives -2; a whole day before gives -86400.
    EXPECT_EQ(DateTimeToTimeValue(31047.0 + 1.4 / 86400.0), 1);
    EXPECT_EQ(DateTimeToTimeValue(31047.0 + 1.6 / 86400.0), 2);
    EXPECT_EQ(DateTimeToTimeValue(31047.0 - 1.6 / 86400.0), -2);
    EXPECT_EQ(DateTimeToTimeValue(31046.0), -86400);
}

TEST(TimeValue, CurrentTimeMatchesTheLocalClock) {
    // Reading the system clock before and after brackets CurrentTime. Passing both readings
    // through localtime_r and EncodeTimeValue shows that it encodes the local wall clock at
    // whole-second resolution.
    const std::time_t before = std::time(nullptr);
    const TimeValue now = CurrentTime();
    const std::time_t after = std::time(nullptr);
    auto encode = [](std::time_t t) {
        std::tm local{};
        localtime_r(&t, &local);
        return EncodeTimeValue(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                               local.tm_min, local.tm_sec);
    };
    EXPECT_GE(now, encode(before));
    EXPECT_LE(now, encode(after));
}

} // namespace
