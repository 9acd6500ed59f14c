#include "tests/core/CoreTestSupport.h"

#include "app/core/ExportPeriod.h"
#include "settings/IniRecord.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct TPeriodCase {
    const char* name;
    TimeValue now;
    uint8_t typeInterval;
    int32_t interval;
    int32_t baseTime;
    TimeValue expected;
};

constexpr int32_t Hms(int32_t h, int32_t m, int32_t s) {
    return h * 3600 + m * 60 + s;
}

// 5 January 2004 is a Monday.
const TPeriodCase PeriodCases[] = {
    {"HourlyJustBeforeTheBase", At(2004, 1, 5, 10, 14, 59), 0, 0, Hms(0, 15, 0),
     At(2004, 1, 5, 10, 15, 0)},
    {"HourlyOnTheBase", At(2004, 1, 5, 10, 15, 0), 0, 0, Hms(0, 15, 0), At(2004, 1, 5, 11, 15, 0)},
    {"SixHourly", At(2004, 1, 5, 10, 0, 0), 1, 0, Hms(1, 0, 0), At(2004, 1, 5, 13, 0, 0)},
    {"TwelveHourly", At(2004, 1, 5, 10, 0, 0), 2, 0, 0, At(2004, 1, 5, 12, 0, 0)},
    {"DailyBeforeTheBase", At(2004, 1, 5, 5, 0, 0), 3, 0, Hms(6, 0, 0), At(2004, 1, 5, 6, 0, 0)},
    {"DailyAfterTheBase", At(2004, 1, 5, 7, 0, 0), 3, 0, Hms(6, 0, 0), At(2004, 1, 6, 6, 0, 0)},
    {"WeeklyFromAWednesday", At(2004, 1, 7, 12, 0, 0), 4, 0, Hms(6, 0, 0),
     At(2004, 1, 12, 6, 0, 0)},
    {"WeeklyOnAMondayBeforeTheBase", At(2004, 1, 5, 5, 59, 59), 4, 0, Hms(6, 0, 0),
     At(2004, 1, 5, 6, 0, 0)},
    {"WeeklyOnAMondayAtTheBase", At(2004, 1, 5, 6, 0, 0), 4, 0, Hms(6, 0, 0),
     At(2004, 1, 12, 6, 0, 0)},
    {"MonthlyOnTheFirstBeforeTheBase", At(2004, 1, 1, 5, 0, 0), 5, 0, Hms(6, 0, 0),
     At(2004, 2, 1, 6, 0, 0)},
    {"MonthlyInDecember", At(2003, 12, 15, 0, 0, 0), 5, 0, 0, At(2004, 1, 1, 0, 0, 0)},
    {"CustomNinetyMinutes", At(2004, 1, 5, 10, 0, 0), 6, 5400, 0, At(2004, 1, 5, 10, 30, 0)},
    {"CustomZeroIsNow", At(2004, 1, 5, 10, 7, 3), 6, 0, Hms(0, 15, 0), At(2004, 1, 5, 10, 7, 3)},
    {"TypeSevenNamesNone", At(2004, 1, 5, 10, 0, 0), 7, 3600, 0, 0},
    {"TypeIsTakenModulo128", At(2004, 1, 5, 10, 14, 59), 128, 0, Hms(0, 15, 0),
     At(2004, 1, 5, 10, 15, 0)},
};

class NextExportTimeTest : public ::testing::TestWithParam<TPeriodCase> {};

TEST_P(NextExportTimeTest, FollowsThePeriodAndBase) {
    const TPeriodCase& c = GetParam();
    EXPECT_EQ(NextExportTime(c.now, c.typeInterval, c.interval, c.baseTime), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Periods, NextExportTimeTest, ::testing::ValuesIn(PeriodCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TIniRecord Group(uint8_t typeInterval, int32_t interval, int32_t baseTime) {
    TIniRecord group;
    group.TypeInterval = typeInterval;
    group.Interval = interval;
    group.BaseTime = baseTime;
    return group;
}

TEST(NeverDueReason, OnlyForNoPeriodOrANegativeOne) {
    EXPECT_EQ(NeverDueReason(Group(0, 0, 0)), std::nullopt);
    EXPECT_EQ(NeverDueReason(Group(6, 0, 0)), std::nullopt);
    EXPECT_EQ(NeverDueReason(Group(134, 0, 0)), std::nullopt);
    EXPECT_EQ(NeverDueReason(Group(7, 0, 0)), "TypeInterval 7 names no export period");
    EXPECT_EQ(NeverDueReason(Group(255, 0, 0)), "TypeInterval 255 names no export period");
    EXPECT_EQ(NeverDueReason(Group(6, -60, 0)), "Interval -60 is below 0");
}

TEST(ScheduleText, NamesThePeriodAndTheBase) {
    EXPECT_EQ(ScheduleText(Group(0, 0, Hms(0, 15, 0))), "hourly at +00:15:00");
    EXPECT_EQ(ScheduleText(Group(4, 0, Hms(6, 0, 0))), "weekly on Monday at +06:00:00");
    EXPECT_EQ(ScheduleText(Group(5, 0, 0)), "monthly at +00:00:00");
    EXPECT_EQ(ScheduleText(Group(6, 5400, Hms(0, 5, 0))), "every 01:30:00 at +00:05:00");
    EXPECT_EQ(ScheduleText(Group(9, 0, 0)), "TypeInterval 9");
}

} // namespace
