/*
 * Checks that MarkParameters turns each :name into a ? marker and lists the names in the order
 * they appear, once per use. It leaves colons alone inside quoted texts, quoted names and
 * comments, in :: casts, and where no name follows the colon.
 */
#include "odbc/SqlParameters.h"

#include <gtest/gtest.h>

namespace {

struct MarkCase {
    const char* sql;
    const char* marked;
    std::vector<std::string> names;
};

class MarkParametersTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MarkParametersTest, RewritesNamesOutsideQuotesAndComments) {
    const MarkCase& c = GetParam();
    const TMarkedSql result = MarkParameters(c.sql);
    EXPECT_EQ(result.text, c.marked);
    EXPECT_EQ(result.markerNames, c.names);
}

// ": B" has a space after the colon and ":1" starts with a digit, so neither is a parameter. An
// unclosed quote keeps everything after it as quoted text.
INSTANTIATE_TEST_SUITE_P(
    Texts, MarkParametersTest,
    ::testing::Values(
        MarkCase{"SELECT SHEF_ID FROM NV_SITES WHERE STATION_ID = :SiteID",
                 "SELECT SHEF_ID FROM NV_SITES WHERE STATION_ID = ?",
                 {"SiteID"}},
        MarkCase{"WHERE A = :SiteID AND B = :Sensor AND T >= :StartTime AND T < :StopTime",
                 "WHERE A = ? AND B = ? AND T >= ? AND T < ?",
                 {"SiteID", "Sensor", "StartTime", "StopTime"}},
        MarkCase{"A=:x1 OR B=:x1", "A=? OR B=?", {"x1", "x1"}},
        MarkCase{"T = '12:30:00' AND N = :n", "T = '12:30:00' AND N = ?", {"n"}},
        MarkCase{
            "S = 'it''s :no' AND \"odd:col\" = :p", "S = 'it''s :no' AND \"odd:col\" = ?", {"p"}},
        MarkCase{"X::text = :a -- :comment\n/* :block */ :b",
                 "X::text = ? -- :comment\n/* :block */ ?",
                 {"a", "b"}},
        MarkCase{"A = : B, C = :1", "A = : B, C = :1", {}},
        MarkCase{"S = 'never closed :x", "S = 'never closed :x", {}}));

} // namespace
