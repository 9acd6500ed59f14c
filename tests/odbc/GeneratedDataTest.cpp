/*
 * Runs the Python data generator with fixed site and slot counts, checks that two runs give the
 * same SQL, loads it into each backend's source database and counts rows over ODBC to confirm the
 * data has every kind of reading the exports need. Value reuses the one query member: the test
 * points it at its connection once, then each call replaces the SQL, opens it and reads the first
 * column of the first row as a float.
 */
#include "tests/odbc/OdbcTestSupport.h"

#include "odbc/OdbcQuery.h"
#include "tests/dbfixture/Process.h"

#include <gtest/gtest.h>

namespace {

constexpr int Sites = 3;
// Not passed to the generator: the counts below assume it makes this many sensors per site.
constexpr int SensorsPerSite = 6;
constexpr int Slots = 300;

std::string Generate() {
    // The text this returns is run as SQL below, so the generator must write its SQL to the output
    // RunChecked collects.
    return RunChecked({"/usr/bin/python3", FixturePaths::DataGenerator(), "--sites",
                       std::to_string(Sites), "--count", std::to_string(Slots)});
}

class GeneratedDataTest : public DatabaseTest {
  protected:
    // The first column of the first row of sql, as a number.
    double Value(const std::string& sql) {
        query_.SetSql(sql);
        query_.Open();
        // A COUNT(*) query gives exactly one row, so column 0 of the current row is the whole
        // answer.
        return query_.FloatAt(0);
    }

    TOdbcQuery query_;
};

// The generator's SQL loads into both databases and has what the exports and
// their tests need: lookups that fall back, gaps, flagged, NULL and negative values.
TEST_P(GeneratedDataTest, LoadsWithEveryKindOfReading) {
    const std::string sql = Generate();
    // Both runs must match byte for byte, which shows the generator's random choices repeat for
    // the same options.
    EXPECT_EQ(Generate(), sql) << "the same options must give the same data";
    Source().Database().Execute(sql);
    TOdbcConnection connection;
    ConnectTo(connection, Source());
    // The local connection outlives every Value call below, which all go through query_.
    query_.SetConnection(&connection);

    EXPECT_EQ(Value("SELECT COUNT(*) AS N FROM NV_SITES"), Sites);
    // Exactly one site lacks a SHEF id, so lookups that fall back get tested.
    EXPECT_EQ(Value("SELECT COUNT(*) AS N FROM NV_SITES WHERE SHEF_ID IS NULL"), 1);
    EXPECT_EQ(Value("SELECT COUNT(*) AS N FROM NV_SITESENSORS"), Sites * SensorsPerSite);
    // Each site has one sensor whose RIGHT_DIGIT is the text 'two' and one whose RIGHT_DIGIT is
    // NULL.
    EXPECT_EQ(Value("SELECT COUNT(*) AS N FROM NV_SITESENSORS WHERE RIGHT_DIGIT = 'two'"), Sites);
    EXPECT_EQ(Value("SELECT COUNT(*) AS N FROM NV_SITESENSORS WHERE RIGHT_DIGIT IS NULL"), Sites);

    for (const std::string table : {"NV_DATA1", "NV_PPDATA1"}) {
        // The two tables differ only in the name of their value column.
        const std::string value = table == "NV_DATA1" ? "ED_VALUE" : "PP_VALUE";
        const double rows = Value("SELECT COUNT(*) AS N FROM " + table);
        // A full grid is 3 × 6 × 300 = 5400 rows, so fewer rows means some slots were skipped.
        EXPECT_LT(rows, Sites * SensorsPerSite * Slots) << table << " has no gaps";
        // More than 0.9 × 5400 = 4860 rows keeps the gaps under a tenth of the grid.
        EXPECT_GT(rows, 0.9 * Sites * SensorsPerSite * Slots) << table;
        EXPECT_GT(Value("SELECT COUNT(*) AS N FROM " + table + " WHERE " + value + " IS NULL"), 0)
            << table;
        EXPECT_GT(Value("SELECT COUNT(*) AS N FROM " + table + " WHERE " + value + " < 0"), 0)
            << table;
        EXPECT_GT(Value("SELECT COUNT(*) AS N FROM " + table +
                        " WHERE HIGH_HIGH_FLAG = '1' OR HIGH_FLAG = '1' OR LOW_FLAG = '1' OR "
                        "ROC_FLAG = '1' OR FLAG1 = '1' OR FLAG4 = '1'"),
                  0)
            << table;
        // Besides flags set to '1', some rows must leave HIGH_FLAG NULL.
        EXPECT_GT(Value("SELECT COUNT(*) AS N FROM " + table + " WHERE HIGH_FLAG IS NULL"), 0)
            << table;
    }
}

// One instance per backend from AllBackends, each named by BackendName.
INSTANTIATE_TEST_SUITE_P(Databases, GeneratedDataTest, AllBackends(), BackendName);

} // namespace
