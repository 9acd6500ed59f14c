/*
 * Checks how date and time fields are formatted from a format name and a time value. Each
 * parameter case gives an expected date text, time text or both, and a null expectation leaves
 * that side unchecked. The cases cover every date layout, day of year, minute and hour counts,
 * unknown or lower-case names giving an empty text, and the 24-hour convention. Under that
 * convention, midnight at New Year 2005 reads as 12/31/2004 24:00:00. PadLeft is tested on its
 * own.
 */
#include "engine/DateTimeFields.h"

#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct TFieldCase {
    TimeValue t;
    bool use24Hour;
    const char* format;
    const char* date;
    const char* time;
};

// Gives each parameterized case the name of its format in test output.
void PrintTo(const TFieldCase& c, std::ostream* os) {
    *os << c.format;
}

class DateTimeFields : public ::testing::TestWithParam<TFieldCase> {};

TEST_P(DateTimeFields, GiveTheField) {
    const TFieldCase& c = GetParam();
    if (c.date != nullptr) {
        EXPECT_EQ(FormatDateField(c.format, c.t, c.use24Hour), c.date);
    }
    if (c.time != nullptr) {
        EXPECT_EQ(FormatTimeField(c.format, c.t, c.use24Hour), c.time);
    }
}

// 2004-03-05 07:08:09, in a leap year, so the day counts below cross February 29.
const TimeValue March5 = At(2004, 3, 5, 7, 8, 9);
const TimeValue NewYear2005 = At(2005, 1, 1, 0);

// In 2004, DDD numbers days from March on as in a common year: February 29 and March 1 both give
// 060, March 5 gives 064, and December 31 gives 365.
INSTANTIATE_TEST_SUITE_P(
    Dates, DateTimeFields,
    ::testing::Values(TFieldCase{March5, false, "MM/DD/YY", "03/05/04", nullptr},
                      TFieldCase{March5, false, "MMDDYY", "030504", nullptr},
                      TFieldCase{March5, false, "MM/DD/YYYY", "03/05/2004", nullptr},
                      TFieldCase{March5, false, "MMDDYYYY", "03052004", nullptr},
                      TFieldCase{March5, false, "MM/YYYY", "03/2004", nullptr},
                      TFieldCase{March5, false, "MMYYYY", "032004", nullptr},
                      TFieldCase{March5, false, "DD/MM/YY", "05/03/04", nullptr},
                      TFieldCase{March5, false, "DDMMYY", "050304", nullptr},
                      TFieldCase{March5, false, "DD/MM/YYYY", "05/03/2004", nullptr},
                      TFieldCase{March5, false, "DDMMYYYY", "05032004", nullptr},
                      TFieldCase{March5, false, "YYYY", "2004", nullptr},
                      TFieldCase{March5, false, "YYYYDDMM", "20040503", nullptr},
                      TFieldCase{March5, false, "YYYY/DD/MM", "2004/05/03", nullptr},
                      TFieldCase{March5, false, "YYYYMM", "200403", nullptr},
                      TFieldCase{March5, false, "YYYY/MM", "2004/03", nullptr},
                      TFieldCase{March5, false, "YYYYMMDD", "20040305", nullptr},
                      TFieldCase{March5, false, "YYYY/MM/DD", "2004/03/05", nullptr},
                      TFieldCase{March5, false, "YYDDMM", "040503", nullptr},
                      TFieldCase{March5, false, "YY/DD/MM", "04/05/03", nullptr},
                      TFieldCase{March5, false, "YY/MM/DD", "04/03/05", nullptr},
                      TFieldCase{March5, false, "MM-DD-YY", "03-05-04", nullptr},
                      TFieldCase{March5, false, "MM-DD-YYYY", "03-05-2004", nullptr},
                      TFieldCase{March5, false, "MM-YYYY", "03-2004", nullptr},
                      TFieldCase{March5, false, "DD-MM-YY", "05-03-04", nullptr},
                      TFieldCase{March5, false, "DD-MM-YYYY", "05-03-2004", nullptr},
                      TFieldCase{March5, false, "YYYY-DD-MM", "2004-05-03", nullptr},
                      TFieldCase{March5, false, "YYYY-MM", "2004-03", nullptr},
                      TFieldCase{March5, false, "YYYY-MM-DD", "2004-03-05", nullptr},
                      TFieldCase{March5, false, "YY-DD-MM", "04-05-03", nullptr},
                      TFieldCase{March5, false, "YY-MM-DD", "04-03-05", nullptr},
                      TFieldCase{March5, false, "DDD", "064", nullptr},
                      TFieldCase{At(2004, 2, 29, 12), false, "DDD", "060", nullptr},
                      TFieldCase{At(2004, 3, 1, 12), false, "DDD", "060", nullptr},
                      TFieldCase{At(2004, 12, 31, 12), false, "DDD", "365", nullptr},
                      TFieldCase{At(2004, 1, 9, 12), false, "DDD", "009", nullptr},
                      TFieldCase{March5, false, "mm/dd/yy", "", nullptr},
                      TFieldCase{March5, false, "NO DATE", "", nullptr},
                      TFieldCase{NewYear2005, true, "MM/DD/YYYY", "12/31/2004", nullptr},
                      TFieldCase{NewYear2005, false, "MM/DD/YYYY", "01/01/2005", nullptr}));

// MMMM is minutes into the day, 7*60+8 = 428. HHHH is the DDD number times 24 plus the hour:
// 64*24+7 = 1543 for March 5, 1*24+13 = 37 for January 1. Under the 24-hour rule New Year 2005
// gives 365*24+24 = 8784.
INSTANTIATE_TEST_SUITE_P(
    Times, DateTimeFields,
    ::testing::Values(TFieldCase{March5, false, "HH:MM:SS", nullptr, "07:08:09"},
                      TFieldCase{March5, false, "HH", nullptr, "07"},
                      TFieldCase{March5, false, "HH:MM", nullptr, "07:08"},
                      TFieldCase{March5, false, "HHMMSS", nullptr, "070809"},
                      TFieldCase{March5, false, "HHMM", nullptr, "0708"},
                      TFieldCase{March5, false, "MMMM", nullptr, "0428"},
                      TFieldCase{March5, false, "HHHH", nullptr, "1543"},
                      TFieldCase{At(2004, 1, 1, 13), false, "HHHH", nullptr, "0037"},
                      TFieldCase{March5, false, "hh:mm:ss", nullptr, ""},
                      TFieldCase{March5, false, "NO TIME", nullptr, ""},
                      TFieldCase{NewYear2005, true, "HH:MM:SS", nullptr, "24:00:00"},
                      TFieldCase{NewYear2005, true, "MMMM", nullptr, "1440"},
                      TFieldCase{NewYear2005, true, "HHHH", nullptr, "8784"},
                      TFieldCase{NewYear2005, false, "HH:MM:SS", nullptr, "00:00:00"},
                      TFieldCase{NewYear2005, false, "MMMM", nullptr, "0000"},
                      TFieldCase{NewYear2005, false, "HHHH", nullptr, "0024"}));

// Shorter texts are padded on the left with the fill character; texts at or past the width come
// back unchanged, never cut.
TEST(PadLeft, FillsUpToTheWidthOnly) {
    EXPECT_EQ(PadLeft("7", '0', 3), "007");
    EXPECT_EQ(PadLeft("1234", '0', 3), "1234");
    EXPECT_EQ(PadLeft("", ' ', 2), "  ");
    EXPECT_EQ(PadLeft("ab", '*', 2), "ab");
}

} // namespace
