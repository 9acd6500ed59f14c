#include "support/CalendarDateTime.h"
#include "support/TimeValue.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace {

struct TextCase {
    const char* text;
    bool valid;
    TDateTimeFields fields;
};

class ParseCalendarDateTimeTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ParseCalendarDateTimeTest, ReadsDatabaseTexts) {
    const TextCase& c = GetParam();
    double value = -1;
    ASSERT_EQ(ParseCalendarDateTime(c.text, value), c.valid) << c.text;
    if (c.valid) {
        EXPECT_DOUBLE_EQ(value, EncodeCalendarDateTime(c.fields)) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseCalendarDateTimeTest,
    ::testing::Values(
        TextCase{"2004-12-31 13:45:00", true, {2004, 12, 31, 13, 45, 0, 0}},
        TextCase{"2004-12-31T13:45:07", true, {2004, 12, 31, 13, 45, 7, 0}},
        TextCase{"2004-12-31 13:45", true, {2004, 12, 31, 13, 45, 0, 0}},
        TextCase{"2004-12-31", true, {2004, 12, 31, 0, 0, 0, 0}},
        TextCase{"2004-02-29 00:00:00.250", true, {2004, 2, 29, 0, 0, 0, 250}},
        TextCase{"2004-02-29 00:00:00.2506", true, {2004, 2, 29, 0, 0, 0, 251}},
        TextCase{"2003-02-29 00:00:00", false, {}}, TextCase{"2004-13-01 00:00:00", false, {}},
        TextCase{"2004-12-31 24:00:00", false, {}}, TextCase{"2004-12-31 13:45:00.", false, {}},
        TextCase{"2004-12-31 13:45:0x", false, {}}, TextCase{"12/31/2004 13:45:00", false, {}},
        TextCase{"", false, {}}, TextCase{"0001-01-01 00:00:00", true, {1, 1, 1, 0, 0, 0, 0}},
        TextCase{"9999-12-31 23:59:59", true, {9999, 12, 31, 23, 59, 59, 0}},
        TextCase{"2000-02-29T23:59:59", true, {2000, 2, 29, 23, 59, 59, 0}},
        TextCase{"2100-02-29 00:00:00", false, {}}, TextCase{"2004-00-10 00:00:00", false, {}},
        TextCase{"2004-12-00 00:00:00", false, {}}, TextCase{"2004-12-31 13:60:00", false, {}},
        TextCase{"2004-12-31 13:45:60", false, {}}, TextCase{"2004-12-31 13:45,00", false, {}},
        TextCase{"2004-12-31 13;45:00", false, {}}, TextCase{"2004+12-31 13:45:00", false, {}},
        TextCase{"2004-12-31t13:45:00", false, {}}, TextCase{"2004-12-31 1:345:00", false, {}},
        TextCase{"2004-12-31 13:45:00 ", false, {}}, TextCase{" 2004-12-31 13:45:0", false, {}}));

// A text of the usual 19 characters reads as it does with a fraction of
// ".000", which takes the reader through every character one by one: the same
// answer and the same value for every character at every place.
TEST(CalendarDateTimeTest, WholeSecondsReadAsWithAFraction) {
    const auto expectSame = [](const std::string& text) {
        double plain = -1;
        double withFraction = -1;
        const bool plainOk = ParseCalendarDateTime(text, plain);
        const bool fractionOk = ParseCalendarDateTime(text + ".000", withFraction);
        EXPECT_EQ(plainOk, fractionOk) << text;
        EXPECT_EQ(std::bit_cast<uint64_t>(plain), std::bit_cast<uint64_t>(withFraction)) << text;
        return plainOk;
    };
    int accepted = 0;
    for (const std::string base : {"2004-02-29 13:45:07", "1999-12-31T23:59:59"}) {
        for (size_t position = 0; position < base.size(); ++position) {
            for (int c = 0; c < 256; ++c) {
                std::string text = base;
                text[position] = static_cast<char>(c);
                accepted += expectSame(text) ? 1 : 0;
            }
        }
    }
    // Each base, and each digit changed to a digit that still makes a date.
    EXPECT_GT(accepted, 2 * 19);
    std::mt19937 random(20040229);
    const std::string alphabet = "0123456789-: T";
    for (int i = 0; i < 100000; ++i) {
        std::string text(19, ' ');
        for (char& c : text)
            c = random() % 4 == 0 ? alphabet[random() % alphabet.size()]
                                  : "2004-02-29 13:45:07"[&c - text.data()];
        for (int k = static_cast<int>(random() % 3); k > 0; --k)
            text[random() % text.size()] = static_cast<char>(random() % 256);
        expectSame(text);
    }
}

TEST(CalendarDateTimeTest, AgreesWithTimeValues) {
    // The time value epoch and a day later, to the second, in both directions.
    const TimeValue t = EncodeTimeValue(2004, 12, 31, 13, 45, 30);
    const double dateTime = EncodeCalendarDateTime({2004, 12, 31, 13, 45, 30, 0});
    EXPECT_NEAR(dateTime, TimeValueToDateTime(t), 1e-9);
    EXPECT_EQ(DateTimeToTimeValue(dateTime), t);
    EXPECT_DOUBLE_EQ(EncodeCalendarDateTime({1984, 12, 31, 0, 0, 0, 0}), TimeValueEpochDateTime);
    EXPECT_DOUBLE_EQ(EncodeCalendarDateTime({1899, 12, 30, 0, 0, 0, 0}), 0.0);
    EXPECT_DOUBLE_EQ(EncodeCalendarDateTime({1899, 12, 29, 12, 0, 0, 0}), -0.5);
}

TEST(CalendarDateTimeTest, TextHasFractionOnlyWhenNeeded) {
    EXPECT_EQ(CalendarDateTimeText(EncodeCalendarDateTime({2004, 12, 31, 13, 0, 0, 0})),
              "2004-12-31 13:00:00");
    EXPECT_EQ(CalendarDateTimeText(EncodeCalendarDateTime({2004, 1, 2, 3, 4, 5, 60})),
              "2004-01-02 03:04:05.060");
    EXPECT_EQ(CalendarDateTimeText(EncodeCalendarDateTime({2005, 1, 1, 0, 0, 0, 0})),
              "2005-01-01 00:00:00");
    // A value a hair below a whole second, as arithmetic leaves it, rounds up.
    const double almost = EncodeCalendarDateTime({2005, 1, 1, 0, 0, 0, 0}) - 1e-10;
    EXPECT_EQ(CalendarDateTimeText(almost), "2005-01-01 00:00:00");
}

TEST(CalendarDateTimeTest, DecodeRoundTripsOverCenturies) {
    for (int year : {1, 1600, 1899, 1900, 1984, 2000, 2038, 2100, 9999}) {
        const TDateTimeFields f{year, 2, 28, 23, 59, 59, 999};
        const TDateTimeFields back = DecodeCalendarDateTime(EncodeCalendarDateTime(f));
        EXPECT_EQ(back.year, f.year);
        EXPECT_EQ(back.month, f.month);
        EXPECT_EQ(back.day, f.day);
        EXPECT_EQ(back.hour, f.hour);
        EXPECT_EQ(back.minute, f.minute);
        EXPECT_EQ(back.second, f.second);
        EXPECT_EQ(back.millisecond, f.millisecond);
    }
    EXPECT_FALSE(IsCalendarDateTimeInRange(std::nan("")));
    EXPECT_FALSE(IsCalendarDateTimeInRange(EncodeCalendarDateTime({10000, 1, 1, 0, 0, 0, 0})));
}

// Every date of the years 1 to 9999 is one day after the one before, from
// the epoch of calendar date-times; dates outside those years or with months
// beyond 1 to 12 carry on from the ones inside.
TEST(CalendarDateTimeTest, EncodeCountsEveryDay) {
    static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    double expected = EncodeCalendarDateTime({1, 1, 1, 0, 0, 0, 0});
    EXPECT_EQ(expected, -693593.0);
    for (int year = 1; year <= 9999; ++year) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        for (int month = 1; month <= 12; ++month) {
            const int last = Days[month - 1] + (month == 2 && leap ? 1 : 0);
            for (int day = 1; day <= last; ++day) {
                ASSERT_EQ(EncodeCalendarDateTime({year, month, day, 0, 0, 0, 0}), expected)
                    << year << '-' << month << '-' << day;
                expected += 1;
            }
        }
    }
    EXPECT_EQ(EncodeCalendarDateTime({10000, 1, 1, 0, 0, 0, 0}), expected);
    EXPECT_EQ(EncodeCalendarDateTime({9999, 13, 1, 0, 0, 0, 0}), expected);
    EXPECT_EQ(EncodeCalendarDateTime({1, 1, 0, 0, 0, 0, 0}),
              EncodeCalendarDateTime({0, 12, 31, 0, 0, 0, 0}));
    EXPECT_EQ(EncodeCalendarDateTime({0, 1, 1, 0, 0, 0, 0}) - 1,
              EncodeCalendarDateTime({-1, 12, 31, 0, 0, 0, 0}));
    EXPECT_EQ(EncodeCalendarDateTime({2004, 0, 1, 0, 0, 0, 0}),
              EncodeCalendarDateTime({2003, 12, 1, 0, 0, 0, 0}));
    EXPECT_EQ(EncodeCalendarDateTime({2004, 14, 1, 0, 0, 0, 0}),
              EncodeCalendarDateTime({2005, 2, 1, 0, 0, 0, 0}));
    EXPECT_EQ(EncodeCalendarDateTime({2004, 3, -1, 0, 0, 0, 0}),
              EncodeCalendarDateTime({2004, 2, 28, 0, 0, 0, 0}));
    EXPECT_EQ(EncodeCalendarDateTime({-400, 3, 1, 0, 0, 0, 0}) + 146097.0,
              EncodeCalendarDateTime({0, 3, 1, 0, 0, 0, 0}));
}

TEST(CalendarDateTime, TryEncodeDateTimeChecksItsFields) {
    struct Case {
        TDateTimeFields fields;
        bool ok;
        double expected;
    };
    const Case cases[] = {
        {{2004, 12, 31, 13, 45, 0, 0}, true, 38352.0 + 49500.0 / 86400.0},
        {{1899, 12, 30, 0, 0, 0, 0}, true, 0.0},
        {{1900, 1, 1, 12, 0, 0, 0}, true, 2.5},
        {{2000, 2, 29, 0, 0, 0, 0}, true, 36585.0},
        {{1900, 2, 29, 0, 0, 0, 0}, false, -1},
        {{2004, 12, 30, 24, 0, 0, 0}, false, -1},
        {{2004, 13, 1, 0, 0, 0, 0}, false, -1},
        {{2004, 4, 31, 0, 0, 0, 0}, false, -1},
        {{2004, 1, 0, 0, 0, 0, 0}, false, -1},
        {{0, 1, 1, 0, 0, 0, 0}, false, -1},
        {{2004, 1, 1, 0, 60, 0, 0}, false, -1},
    };
    for (const Case& c : cases) {
        double dateTime = -1;
        const TDateTimeFields& f = c.fields;
        EXPECT_EQ(TryEncodeDateTime(f.year, f.month, f.day, f.hour, f.minute, f.second, dateTime),
                  c.ok)
            << f.year << '-' << f.month << '-' << f.day << ' ' << f.hour << ':' << f.minute;
        EXPECT_DOUBLE_EQ(dateTime, c.expected);
    }
}

} // namespace
