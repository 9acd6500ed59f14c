/*
 * Checks how a day-file template becomes a file name for a record time. Lower-case placeholders
 * take fields of the time. A two-digit #NN count rounds the finest field down to a multiple of NN
 * and is then dropped. The constructor's other arguments add an extension and a directory, and the
 * 24-hour convention moves midnight to hour 24 of the day before.
 */
#include "engine/DayFile.h"

#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct TNameCase {
    const char* fileTemplate;
    TimeValue t;
    bool use24Hour;
    const char* name;
};

void PrintTo(const TNameCase& c, std::ostream* os) {
    *os << c.fileTemplate;
}

class DayFileName : public ::testing::TestWithParam<TNameCase> {};

TEST_P(DayFileName, IsComputedForTheRecordTime) {
    const TNameCase& c = GetParam();
    // With an empty extension and directory the name is just the template with its placeholders
    // filled in.
    TDayFile dayFile(c.fileTemplate, "", "");
    EXPECT_EQ(dayFile.NameFor(c.t, c.use24Hour), c.name);
}

// A count of 00 rounds nothing, "#6a" is not a count and stays as text, and upper-case letters are
// not placeholders.
INSTANTIATE_TEST_SUITE_P(
    Templates, DayFileName,
    ::testing::Values(
        TNameCase{"stage_yyyymmdd.txt", At(2004, 1, 5, 13, 20), false, "stage_20040105.txt"},
        TNameCase{"out_yyyymmdd.txt", At(2004, 1, 6, 2), false, "out_20040106.txt"},
        TNameCase{"s_yymmdd.txt", At(2004, 1, 5, 13), false, "s_040105.txt"},
        TNameCase{"m_yyyymmddhhmi.txt", At(2004, 1, 5, 13, 27), false, "m_200401051327.txt"},
        TNameCase{"h_yyyymmddhh#06.txt", At(2004, 1, 5, 3), false, "h_2004010500.txt"},
        TNameCase{"h_yyyymmddhh#06.txt", At(2004, 1, 5, 5, 59), false, "h_2004010500.txt"},
        TNameCase{"h_yyyymmddhh#06.txt", At(2004, 1, 5, 6), false, "h_2004010506.txt"},
        TNameCase{"h#06_yyyymmddhh.txt", At(2004, 1, 5, 17), false, "h_2004010512.txt"},
        TNameCase{"q_yyyymmddhhmi#15.txt", At(2004, 1, 5, 13, 44), false, "q_200401051330.txt"},
        // With a count above 1 a day can be cut down to 00.
        TNameCase{"d_yyyymmdd#10.txt", At(2004, 1, 5, 13), false, "d_20040100.txt"},
        TNameCase{"y_yyyy#05.txt", At(2004, 6, 1, 0), false, "y_2000.txt"},
        TNameCase{"c_yyyymmdd#00.txt", At(2004, 1, 5, 13), false, "c_20040105.txt"},
        TNameCase{"k#6a_yyyymmdd.txt", At(2004, 1, 5, 13), false, "k#6a_20040105.txt"},
        TNameCase{"plain.txt", At(2004, 1, 5, 13), false, "plain.txt"},
        TNameCase{"p#12.txt", At(2004, 1, 5, 13), false, "p.txt"},
        TNameCase{"YYYYMMDD.txt", At(2004, 1, 5, 13), false, "YYYYMMDD.txt"},
        // Placeholders count also inside words.
        TNameCase{"summary_yyyy.txt", At(2004, 1, 5, 13), false, "su01ary_2004.txt"},
        TNameCase{"out_yyyymmdd.txt", At(2004, 1, 6, 0), true, "out_20040105.txt"},
        TNameCase{"out_yyyymmddhh.txt", At(2004, 1, 6, 0), true, "out_2004010524.txt"},
        TNameCase{"out_yyyymmdd.txt", At(2004, 1, 6, 0), false, "out_20040106.txt"}));

TEST(DayFile, CompletesTheTemplateWithItsDefaults) {
    // The directory and extension are joined around the template, with a slash after the
    // directory.
    TDayFile dayFile("data_yyyymmdd", ".csv", "/srv/out");
    EXPECT_EQ(dayFile.Template(), "/srv/out/data_yyyymmdd.csv");
    EXPECT_TRUE(dayFile.HasPlaceholder());
    EXPECT_EQ(dayFile.NameFor(At(2004, 1, 5, 1), false), "/srv/out/data_20040105.csv");
}

TEST(DayFile, ReportsThePeriodCount) {
    // PeriodCount is the #NN value, or 1 without one; a count with no placeholder still leaves
    // HasPlaceholder false.
    EXPECT_EQ(TDayFile("h_yyyymmddhh#06.txt", "", "").PeriodCount(), 6);
    EXPECT_EQ(TDayFile("h_yyyymmddhh.txt", "", "").PeriodCount(), 1);
    EXPECT_FALSE(TDayFile("p#12.txt", "", "").HasPlaceholder());
}

} // namespace
