/*
 * Checks the data query layer of the engine. It covers the SQL text built for a data table, time
 * boundary and flag choice, and the fixed-position parsing of month/day/year texts into day
 * numbers. Against each database backend of the fixture it also checks the rows a group's query
 * returns, the query log, and the site and sensor lookups with their fallbacks. The fixture seeds
 * two sites, their sensors and readings around a 13:00 to 14:00 window. It stores the group and
 * site list in the engine before every query and reads rows back as the group prints them.
 */
#include "engine/Expdata.h"
#include "odbc/DatabaseError.h"
#include "odbc/OdbcConnection.h"
#include "odbc/OdbcQuery.h"
#include "support/Format.h"
#include "support/TimeValue.h"
#include "tests/dbfixture/DbFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(BuildDataSql, SensorDataAndPostProcessedForms) {
    // With true the query reads ED_VALUE by SENSORNAME; boundary 0 keeps the start time and
    // excludes the stop time.
    EXPECT_EQ(TDataQueries::BuildDataSql(true, 0, "NV_DATA1"),
              " SELECT TIME_TAG, ED_VALUE FROM NV_DATA1 WHERE STATION_ID = :SiteID AND  "
              "SENSORNAME = :Sensor AND  TIME_TAG >= :StartTime AND TIME_TAG < :StopTime Order by "
              "TIME_TAG ASC");
    // Only the exact name NV_PPDATA1 selects PP_VALUE and DATA_LABEL. Boundary 2 keeps both ends,
    // and false adds one clause per flag column, keeping rows whose flag is NULL or '0'.
    EXPECT_EQ(TDataQueries::BuildDataSql(false, 2, "NV_PPDATA1"),
              " SELECT TIME_TAG, PP_VALUE FROM NV_PPDATA1 WHERE STATION_ID = :SiteID AND  "
              "DATA_LABEL = :Sensor AND  TIME_TAG >= :StartTime AND TIME_TAG <= :StopTime"
              " and (HIGH_HIGH_FLAG IS NULL or HIGH_HIGH_FLAG = '0')"
              " and (HIGH_FLAG IS NULL or HIGH_FLAG = '0')"
              " and (LOW_LOW_FLAG IS NULL or LOW_LOW_FLAG = '0')"
              " and (LOW_FLAG IS NULL or LOW_FLAG = '0')"
              " and (ROC_FLAG IS NULL or ROC_FLAG = '0')"
              " and (NO_CHG_FLAG IS NULL or NO_CHG_FLAG = '0')"
              " and (AVG_FLAG IS NULL or AVG_FLAG = '0')"
              " and (STD_DEV_FLAG IS NULL or STD_DEV_FLAG = '0')"
              " and (ALARM_FLAG IS NULL or ALARM_FLAG = '0')"
              " and (FLAG1 IS NULL or FLAG1 = '0')"
              " and (FLAG2 IS NULL or FLAG2 = '0')"
              " and (FLAG3 IS NULL or FLAG3 = '0')"
              " and (FLAG4 IS NULL or FLAG4 = '0') Order by TIME_TAG ASC");
    // The lower-case table name still reads ED_VALUE; boundary 1 excludes the start and keeps the
    // stop.
    EXPECT_EQ(TDataQueries::BuildDataSql(true, 1, "nv_ppdata1"),
              " SELECT TIME_TAG, ED_VALUE FROM nv_ppdata1 WHERE STATION_ID = :SiteID AND  "
              "SENSORNAME = :Sensor AND  TIME_TAG > :StartTime AND TIME_TAG <= :StopTime Order by "
              "TIME_TAG ASC");
    // A boundary outside 0 to 2, such as 7, adds no time condition.
    EXPECT_EQ(TDataQueries::BuildDataSql(true, 7, "NV_DATA1"),
              " SELECT TIME_TAG, ED_VALUE FROM NV_DATA1 WHERE STATION_ID = :SiteID AND  "
              "SENSORNAME = :Sensor AND  Order by TIME_TAG ASC");
}

TEST(QueryDateTime, FixedPositionsOfTheDateTimeText) {
    struct Case {
        const char* text;
        double expected;
    };
    // Fields are read at fixed positions, so any separators work, as the dash and dot case shows.
    // 13:45 adds 49500/86400 of a day to the day number 38352. A non-digit, hour 24, a date that
    // does not exist, a missing time part or an empty text all give 0.
    const Case cases[] = {
        {"12/31/2004 13:45:00", 38352.0 + (13 * 3600 + 45 * 60) / 86400.0},
        {"01/01/2005 00:00:00", 38353.0},
        {"12-31-2004T13.45.00", 38352.0 + (13 * 3600 + 45 * 60) / 86400.0},
        {"12/3x/2004 13:45:00", 0.0},
        {"12/31/2004 24:00:00", 0.0},
        {"02/30/2004 00:00:00", 0.0},
        {"12/31/2004", 0.0},
        {"", 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TDataQueries::QueryDateTime(c.text), c.expected) << c.text;
}

// The site A with the sensor Stage, its readings and the group that asks for them.
class DataQueriesTest : public DatabaseTest {
  protected:
    // Site A has the sensors Stage and Rain; site B has NULL or empty lookup columns. A.Stage
    // readings fall one second before, on and after the window ends, some with flags set. There
    // are also one Rain reading inside the window and one post-processed row. The group asks for
    // all data of NV_DATA1 from 13:00 to 14:00.
    void SetUp() override {
        DatabaseTest::SetUp();
        Source().Database().Execute(
            "INSERT INTO NV_SITES (STATION_ID, SHEF_ID, TZONE_CODE, BASIN) VALUES "
            "('A', 'ABCD1', 'PST', 'North'), ('B', NULL, NULL, NULL);\n"
            "INSERT INTO NV_SITESENSORS (STE_STATION_ID, SENSORNAME, SHEF_PE_CODE, RIGHT_DIGIT, "
            "MIKE11_LABEL_1, MIKE11_LABEL_2) VALUES "
            "('A', 'Stage', 'HG', '2', 'Water Level', 'm a.s.l.'), "
            "('A', 'Rain', NULL, 'two', NULL, NULL), "
            "('B', 'Stage', '', NULL, 'Q', 'm3/s');\n"
            "INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE, HIGH_FLAG, FLAG4) "
            "VALUES "
            "('A', 'Stage', '2004-01-05 12:59:59', 0.5, NULL, NULL), "
            "('A', 'Stage', '2004-01-05 13:00:00', 1.0, NULL, NULL), "
            "('A', 'Stage', '2004-01-05 13:30:00', 1.5, '0', '0'), "
            "('A', 'Stage', '2004-01-05 13:40:00', 1.7, '1', NULL), "
            "('A', 'Stage', '2004-01-05 13:50:00', 1.8, NULL, '2'), "
            "('A', 'Stage', '2004-01-05 14:00:00', 2.0, NULL, NULL), "
            "('A', 'Stage', '2004-01-06 00:00:00', 3.0, NULL, NULL), "
            "('A', 'Rain', '2004-01-05 13:30:00', 9.0, NULL, NULL);\n"
            "INSERT INTO NV_PPDATA1 (STATION_ID, DATA_LABEL, TIME_TAG, PP_VALUE) VALUES "
            "('A', 'Stage', '2004-01-05 13:30:00', 12.3456);\n");
        connection_.SetDatabaseName(Source().DsnName());
        connection_.AddLoginParam("USER NAME=" + Source().Database().UserName());
        connection_.AddLoginParam("PASSWORD=" + Source().Database().Password());
        connection_.Open();
        // Kept as a pointer so a test can swap in another connection, as the lookup test does with
        // an unopened one.
        database_ = &connection_;
        sites_ = std::make_shared<TSiteList>();
        group_.DataTable = "NV_DATA1";
        group_.AllData = true;
        group_.Start = "01/05/2004 13:00:00";
        group_.Stop = "01/05/2004 14:00:00";
        // The engine gets the group and sites at index 0; Rows stores them again before each
        // query.
        Store();
    }
    void TearDown() override {
        connection_.Close();
        DatabaseTest::TearDown();
    }

    void Store() {
        engine_.GroupStore().PutGroup(group_, 0);
        engine_.GroupStore().PutSiteList(sites_, 0);
    }

    // The times and values of the data query of A.Stage, or "failed"; the
    // times as the group prints them.
    std::vector<std::string> Rows(const std::string& sensor = "Stage") {
        // Tests change group_ after SetUp, so it is stored again here for the engine to see the
        // latest settings.
        Store();
        TOdbcQuery query;
        // The query opens for group 0 at the group's start text; a false return becomes the single
        // row "failed".
        if (!engine_.OpenDataQuery(query, database_, "A", 0, group_.Start, sensor))
            return {"failed"};
        // The value column follows the table: PP_VALUE only for the exact name NV_PPDATA1,
        // ED_VALUE otherwise.
        const bool postProcessed = group_.DataTable == "NV_PPDATA1";
        std::vector<std::string> rows;
        for (; !query.Eof(); query.Next()) {
            // Each row holds the time in the group's %j form, which follows Use24Hour, and the
            // value to four decimals.
            rows.push_back(FormatText("%j %1.4r",
                                      {DateTimeToTimeValue(query.DateTime("TIME_TAG")),
                                       query.Float(postProcessed ? "PP_VALUE" : "ED_VALUE")},
                                      group_.Use24Hour));
        }
        return rows;
    }

    TOdbcConnection connection_;
    TOdbcConnection* database_ = nullptr;
    TExpdata engine_;
    TIniRecord group_;
    TSiteListPtr sites_;
};

TEST_P(DataQueriesTest, TheTimeBoundaryDecidesOnTheWindowEnds) {
    struct Case {
        int32_t boundary;
        std::vector<std::string> rows;
    };
    // Boundary 0 keeps 13:00 but not 14:00, 1 the reverse, and 2 both. 12:59:59 and the Rain row
    // never appear, and boundary 3 makes the query open fail.
    const std::vector<Case> cases = {
        {0,
         {"01/05/2004 13:00:00 1.0000", "01/05/2004 13:30:00 1.5000", "01/05/2004 13:40:00 1.7000",
          "01/05/2004 13:50:00 1.8000"}},
        {1,
         {"01/05/2004 13:30:00 1.5000", "01/05/2004 13:40:00 1.7000", "01/05/2004 13:50:00 1.8000",
          "01/05/2004 14:00:00 2.0000"}},
        {2,
         {"01/05/2004 13:00:00 1.0000", "01/05/2004 13:30:00 1.5000", "01/05/2004 13:40:00 1.7000",
          "01/05/2004 13:50:00 1.8000", "01/05/2004 14:00:00 2.0000"}},
        {3, {"failed"}},
    };
    for (const Case& c : cases) {
        group_.TimeBoundary = c.boundary;
        EXPECT_EQ(Rows(), c.rows) << "boundary " << c.boundary;
    }
}

TEST_P(DataQueriesTest, GoodDataKeepsRowsWhoseFlagsAreNullOrZero) {
    group_.AllData = false;
    group_.TimeBoundary = 2;
    // Of the five rows in the closed window, 13:40 (HIGH_FLAG '1') and 13:50 (FLAG4 '2') drop out;
    // 13:30, whose flags are '0', stays.
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"01/05/2004 13:00:00 1.0000", "01/05/2004 13:30:00 1.5000",
                                        "01/05/2004 14:00:00 2.0000"}));
}

TEST_P(DataQueriesTest, PostProcessedDataAndFailingTables) {
    group_.DataTable = "NV_PPDATA1";
    // The post-processed table gives its single row; an unknown or empty table name makes the open
    // fail instead of returning no rows.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"01/05/2004 13:30:00 12.3456"}));
    group_.DataTable = "NO_SUCH_TABLE";
    EXPECT_EQ(Rows(), (std::vector<std::string>{"failed"}));
    group_.DataTable = "";
    EXPECT_EQ(Rows(), (std::vector<std::string>{"failed"}));
}

TEST_P(DataQueriesTest, KeywordsAndMidnightWindowEnds) {
    group_.TimeBoundary = 2;
    group_.Start = "01/05/2004 14:00:00";
    // A stop of 24:00:00 on 01/05 is the midnight that ends that day, so with boundary 2 the 01/06
    // 00:00 reading of 3.0 is included.
    group_.Stop = "01/05/2004 24:00:00";
    // The window ends at midnight under either convention of the group; the
    // test prints the row the way the convention says.
    for (bool convention : {false, true}) {
        group_.Use24Hour = convention;
        EXPECT_EQ(Rows(), (std::vector<std::string>{"01/05/2004 14:00:00 2.0000",
                                                    convention ? "01/05/2004 24:00:00 3.0000"
                                                               : "01/06/2004 00:00:00 3.0000"}));
    }
    group_.DataTable = "NO_SUCH_TABLE";
    EXPECT_EQ(Rows(), (std::vector<std::string>{"failed"}));

    // A start keyword and a stop "NOW" are the instants of the moment of the query.
    group_.DataTable = "NV_DATA1";
    // With the offset start and the NOW stop, the window covers all seven A.Stage readings.
    group_.Start = "01/05/2004 13:00:00 -1/0/0";
    group_.Stop = "NOW";
    group_.Use24Hour = false;
    EXPECT_EQ(Rows().size(), 7u);
}

TEST_P(DataQueriesTest, QueryLogKeepsAboutTwoHundredLines) {
    // Two hundred queries fill the log. The next query clears it and logs only its own SQL, so the
    // log starts again at one line instead of dropping its oldest line.
    for (int i = 0; i < 200; ++i)
        Rows();
    ASSERT_EQ(engine_.Queries().QueryLog().size(), 200u);
    Rows();
    ASSERT_EQ(engine_.Queries().QueryLog().size(), 1u);
    // The logged line equals the builder's text for this group: all data, boundary 0, NV_DATA1.
    EXPECT_EQ(engine_.Queries().QueryLog()[0], TDataQueries::BuildDataSql(true, 0, "NV_DATA1"));
    Rows();
    EXPECT_EQ(engine_.Queries().QueryLog().size(), 2u);
}

TEST_P(DataQueriesTest, LookupsAndTheirFallbacks) {
    // GetShefId falls back to the station id when the SHEF id is NULL or the site is missing.
    // GetShefPeCode falls back to the sensor name for a NULL or empty code or a missing sensor.
    // GetTimeZoneCode gives an empty text in both cases.
    EXPECT_EQ(engine_.Queries().GetShefId(database_, "A"), "ABCD1");
    EXPECT_EQ(engine_.Queries().GetShefId(database_, "B"), "B");
    EXPECT_EQ(engine_.Queries().GetShefId(database_, "C"), "C");
    EXPECT_EQ(engine_.Queries().GetShefPeCode(database_, "A", "Stage"), "HG");
    EXPECT_EQ(engine_.Queries().GetShefPeCode(database_, "A", "Rain"), "Rain");
    EXPECT_EQ(engine_.Queries().GetShefPeCode(database_, "B", "Stage"), "Stage");
    EXPECT_EQ(engine_.Queries().GetShefPeCode(database_, "A", "Wind"), "Wind");
    EXPECT_EQ(engine_.Queries().GetTimeZoneCode(database_, "A"), "PST");
    EXPECT_EQ(engine_.Queries().GetTimeZoneCode(database_, "B"), "");
    EXPECT_EQ(engine_.Queries().GetTimeZoneCode(database_, "C"), "");

    // RIGHT_DIGIT '2' gives 2, while the text 'two', a NULL or a missing sensor gives 3.
    // GetRightDigitsOr gives its own default, here 5, in the same cases.
    EXPECT_EQ(engine_.Queries().GetRightDigits(database_, "A", "Stage", "NV_DATA1"), 2);
    EXPECT_EQ(engine_.Queries().GetRightDigits(database_, "A", "Rain", "NV_DATA1"), 3);
    EXPECT_EQ(engine_.Queries().GetRightDigits(database_, "B", "Stage", "NV_DATA1"), 3);
    EXPECT_EQ(engine_.Queries().GetRightDigits(database_, "A", "Wind", "NV_DATA1"), 3);
    // The lower-case post-processed name is still looked up and gives 2.
    EXPECT_EQ(engine_.Queries().GetRightDigits(database_, "A", "Stage", "nv_ppdata1"), 2);
    EXPECT_EQ(engine_.Queries().GetRightDigitsOr(database_, "A", "Rain", 5), 5);
    EXPECT_EQ(engine_.Queries().GetRightDigitsOr(database_, "A", "Stage", 5), 2);

    // No query at all for post-processed data; a failing database is an
    // error, as a fallback would change the numbers without a word.
    TOdbcConnection unopened;
    unopened.SetDatabaseName("NO_SUCH_SOURCE");
    database_ = &unopened;
    // On the unopened connection, the exact name NV_PPDATA1 still gives 3, while every lookup that
    // needs the database throws.
    EXPECT_EQ(engine_.Queries().GetRightDigits(database_, "A", "Stage", "NV_PPDATA1"), 3);
    EXPECT_THROW(engine_.Queries().GetRightDigitsOr(database_, "A", "Stage", 4), std::exception);
    EXPECT_THROW(engine_.Queries().GetRightDigits(database_, "A", "Stage", "NV_DATA1"),
                 std::exception);
    EXPECT_THROW(engine_.Queries().GetShefId(database_, "A"), std::exception);
    EXPECT_THROW(engine_.Queries().GetTimeZoneCode(database_, "A"), std::exception);
}

TEST_P(DataQueriesTest, SiteHeaderValues) {
    TASCIIRec options;
    options.OutputSiteID = true;
    options.OutputShefTimeZone = true;
    TTextList values;
    // Each call logs three lines (the Select, the chosen columns and the FROM clause) and appends
    // one value per chosen column, empty for the unknown site C.
    engine_.Queries().ReadSiteHeaderValues(database_, "A", options, &values);
    engine_.Queries().ReadSiteHeaderValues(database_, "C", options, &values);
    EXPECT_EQ(engine_.Queries().QueryLog(),
              (std::vector<std::string>{
                  "Select ", "STATION_ID,TZONE_CODE", "FROM NV_SITES WHERE STATION_ID = :SiteID",
                  "Select ", "STATION_ID,TZONE_CODE", "FROM NV_SITES WHERE STATION_ID = :SiteID"}));
    ASSERT_EQ(values.Count(), 4u);
    EXPECT_EQ(values[0], "A");
    EXPECT_EQ(values[1], "PST");
    EXPECT_EQ(values[2], "");
    EXPECT_EQ(values[3], "");

    // Neither of these options adds a query or a value: the log stays at six lines and the list at
    // four.
    options = TASCIIRec{};
    options.OutputStationName = true;
    options.OutputAlternateID3 = true;
    engine_.Queries().ReadSiteHeaderValues(database_, "A", options, &values);
    EXPECT_EQ(engine_.Queries().QueryLog().size(), 6u);
    EXPECT_EQ(values.Count(), 4u);
}

TEST_P(DataQueriesTest, Mike11LabelsTurnSpacesIntoTabs) {
    TTextList labels;
    TTextList units;
    // Spaces in labels and units become tabs. The unknown sensor Wind adds an empty label and
    // unit, and Rain, whose labels are NULL, adds nothing, though each of the three calls logs a
    // query.
    engine_.Queries().ReadMike11Labels(database_, "A", "Stage", &labels, &units);
    engine_.Queries().ReadMike11Labels(database_, "A", "Wind", &labels, &units);
    engine_.Queries().ReadMike11Labels(database_, "A", "Rain", &labels, &units);
    ASSERT_EQ(labels.Count(), 2u);
    EXPECT_EQ(labels[0], "Water\tLevel");
    EXPECT_EQ(units[0], "m\ta.s.l.");
    EXPECT_EQ(labels[1], "");
    EXPECT_EQ(units[1], "");
    EXPECT_EQ(engine_.Queries().QueryLog().size(), 3u);
}

// Each test runs once for every backend that AllBackends yields, with the name BackendName gives.
INSTANTIATE_TEST_SUITE_P(Databases, DataQueriesTest, AllBackends(), BackendName);

} // namespace
