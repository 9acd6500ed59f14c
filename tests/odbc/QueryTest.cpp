/*
 * Tests TOdbcQuery on each backend. It covers windows of bound date-times, text parameters,
 * reading columns by name and by position as text, float and date-time, multi-line SQL, row
 * counts, block fetching of many rows and the messages errors carry. A SQLite-only test covers
 * text longer than its column's declared size. The fixture opens connection_ in SetUp the way the
 * application logs in and sets the query forward-only. Test rows go straight into the test
 * database through Execute, not through the query.
 */
#include "tests/odbc/OdbcTestSupport.h"

#include "odbc/DatabaseError.h"
#include "odbc/OdbcQuery.h"
#include "support/CalendarDateTime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <strings.h>

namespace {

using ::testing::HasSubstr;

double At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    // The seventh field of the calendar record is left at zero.
    return EncodeCalendarDateTime({year, month, day, hour, minute, second, 0});
}

std::string TimeText(double dateTime) {
    // The tests compare its output with texts of the form "2004-12-31 13:00:00".
    return CalendarDateTimeText(dateTime);
}

// PostgreSQL reports column names in lower case.
bool SameText(const std::string& a, const std::string& b) {
    // The lengths are compared first, so that strncasecmp over a.size() covers all of both texts.
    // Without that check "ab" would match "abc".
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Each test connects to a fresh database of its kind and gets a query on it.
class QueryTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        ConnectTo(connection_, Source());
        query_.SetConnection(&connection_);
        // RowCount still works on this forward-only query, as RowCountOfSmallResults shows.
        query_.SetForwardOnly(true);
    }
    void TearDown() override {
        // The connection is closed before the base class tears the data source down.
        connection_.Close();
        DatabaseTest::TearDown();
    }
    void Execute(const std::string& sql) { Source().Database().Execute(sql); }

    // The TIME_TAG texts of the rows of the open query, walked to the end.
    std::vector<std::string> WalkTimes() {
        std::vector<std::string> times;
        // Eof is checked before each read, so an empty result gives an empty vector.
        for (; !query_.Eof(); query_.Next())
            times.push_back(TimeText(query_.DateTime("TIME_TAG")));
        return times;
    }

    TOdbcConnection connection_;
    TOdbcQuery query_;
};

struct WindowCase {
    const char* clause;
    std::vector<std::string> times;
};

// Rows exactly on the window ends are kept or left out as the comparison says,
// with the ends bound as calendar date-times: SQLite compares them as text.
TEST_P(QueryTest, RowsOnTheWindowEndsFollowTheComparison) {
    // Five S1 STAGE rows an hour apart, plus a RAIN row and an S2 row at 14:00 that the site and
    // sensor conditions must leave out.
    Execute(InsertDataSql({{"S1", "STAGE", "2004-12-31 12:00:00", 1.0, {}},
                           {"S1", "STAGE", "2004-12-31 13:00:00", 2.0, {}},
                           {"S1", "STAGE", "2004-12-31 14:00:00", 3.0, {}},
                           {"S1", "STAGE", "2004-12-31 15:00:00", 4.0, {}},
                           {"S1", "STAGE", "2004-12-31 16:00:00", 5.0, {}},
                           {"S1", "RAIN", "2004-12-31 14:00:00", 6.0, {}},
                           {"S2", "STAGE", "2004-12-31 14:00:00", 7.0, {}}}));
    // The window runs from 13:00 to 15:00. For example, ">=" with "<" keeps 13:00 and 14:00 but
    // drops 15:00, and strict comparisons on both ends keep only 14:00.
    const std::vector<WindowCase> cases = {
        {" TIME_TAG >= :StartTime AND TIME_TAG < :StopTime",
         {"2004-12-31 13:00:00", "2004-12-31 14:00:00"}},
        {" TIME_TAG > :StartTime AND TIME_TAG <= :StopTime",
         {"2004-12-31 14:00:00", "2004-12-31 15:00:00"}},
        {" TIME_TAG >= :StartTime AND TIME_TAG <= :StopTime",
         {"2004-12-31 13:00:00", "2004-12-31 14:00:00", "2004-12-31 15:00:00"}},
        {" TIME_TAG > :StartTime AND TIME_TAG < :StopTime", {"2004-12-31 14:00:00"}},
    };
    for (const WindowCase& c : cases) {
        // Each case rebuilds the SQL from nothing, then prepares it, binds it and opens it.
        query_.Close();
        query_.ClearSql();
        query_.AddSql(std::string(" SELECT TIME_TAG, ED_VALUE FROM NV_DATA1 WHERE STATION_ID = "
                                  ":SiteID AND  SENSORNAME = :Sensor AND ") +
                      c.clause + " Order by TIME_TAG ASC");
        query_.Prepare();
        query_.BindText("SiteID", "S1");
        query_.BindText("Sensor", "STAGE");
        // The ends are bound as date-time values, not as text.
        query_.BindDateTime("StartTime", At(2004, 12, 31, 13));
        query_.BindDateTime("StopTime", At(2004, 12, 31, 15));
        query_.Open();
        EXPECT_EQ(WalkTimes(), c.times) << c.clause;
    }
}

TEST_P(QueryTest, MidnightEndsAndTextParameters) {
    // The row one second before midnight and the lower-case "s1" row must both be left out. The
    // midnight rows on both ends must be kept.
    Execute(InsertDataSql({{"S1", "STAGE", "2004-12-30 23:59:59", 1.0, {}},
                           {"S1", "STAGE", "2004-12-31 00:00:00", 2.0, {}},
                           {"S1", "STAGE", "2005-01-01 00:00:00", 3.0, {}},
                           {"s1", "STAGE", "2004-12-31 12:00:00", 4.0, {}}}));
    // No Prepare here: parameters are bound straight after SetSql.
    query_.SetSql("SELECT TIME_TAG, ED_VALUE FROM NV_DATA1 WHERE STATION_ID = :SiteID AND "
                  "TIME_TAG >= :StartTime AND TIME_TAG <= :StopTime ORDER BY TIME_TAG");
    query_.BindText("SiteID", "S1");
    query_.BindDateTime("StartTime", At(2004, 12, 31));
    query_.BindDateTime("StopTime", At(2005, 1, 1));
    query_.Open();
    // Only S1 rows come back, so comparing the text parameter tells "S1" from "s1".
    EXPECT_EQ(WalkTimes(),
              (std::vector<std::string>{"2004-12-31 00:00:00", "2005-01-01 00:00:00"}));
}

TEST_P(QueryTest, ReadsColumnsAsTextFloatAndDateTime) {
    // The site row has a NULL SHEF_ID, a negative latitude, an integer channel and a 200-character
    // comment. The first data row has a NULL value and no flag; the second has a negative value
    // and flag "1".
    Execute("INSERT INTO NV_SITES (STATION_ID, SHEF_ID, TZONE_CODE, LATITUDE, PRIMARY_CHANNEL, "
            "LAST_UPDATE, SITE_COMMENT) VALUES ('S1', NULL, 'MST', -39.25, 17, "
            "'2004-12-31 13:45:30', '" +
            std::string(200, 'c') + "');" +
            InsertDataSql({{"S1", "STAGE", "2004-12-31 13:00:00", {}, {}},
                           {"S1", "STAGE", "2004-12-31 14:00:00", -2.5, "1"}}));

    query_.SetSql("SELECT TIME_TAG, ED_VALUE, HIGH_FLAG, LOW_FLAG,\n"
                  "CAST(TIME_TAG AS VARCHAR(19)) AS TIME_TEXT\n"
                  "FROM NV_DATA1 ORDER BY TIME_TAG");
    query_.Open();
    ASSERT_FALSE(query_.Eof());
    // A NULL reads as 0.0 through Float and DateTime and as "" through Text; it throws no error.
    EXPECT_TRUE(query_.IsNull("ED_VALUE"));
    EXPECT_EQ(query_.Float("ED_VALUE"), 0.0);
    EXPECT_EQ(query_.Text("ED_VALUE"), "");
    // The lower-case name finds HIGH_FLAG, so column names are matched ignoring case.
    EXPECT_EQ(query_.Text("high_flag"), "");
    EXPECT_EQ(query_.Float("HIGH_FLAG"), 0.0);
    EXPECT_EQ(query_.DateTime("ED_VALUE"), 0.0);
    EXPECT_EQ(query_.DateTime("TIME_TAG"), At(2004, 12, 31, 13));
    EXPECT_EQ(query_.Text("TIME_TAG"), "2004-12-31 13:00:00");
    // A date-time held as text is parsed into the same value as the real timestamp column.
    EXPECT_EQ(query_.DateTime("TIME_TEXT"), At(2004, 12, 31, 13));
    query_.Next();
    ASSERT_FALSE(query_.Eof());
    EXPECT_EQ(query_.Float("ED_VALUE"), -2.5);
    // The float comes back as its shortest text, "-2.5".
    EXPECT_EQ(query_.Text("ED_VALUE"), "-2.5");
    EXPECT_EQ(query_.Text("HIGH_FLAG"), "1");
    // A text column holding "1" reads as the float 1.0.
    EXPECT_EQ(query_.Float("HIGH_FLAG"), 1.0);
    EXPECT_TRUE(query_.IsNull("LOW_FLAG"));
    EXPECT_THAT([&] { query_.Text("NO_SUCH_COLUMN"); },
                ::testing::ThrowsMessage<TDatabaseError>(HasSubstr("NO_SUCH_COLUMN")));
    query_.Next();
    EXPECT_TRUE(query_.Eof());
    // Past the last row the columns read as NULL.
    EXPECT_EQ(query_.Text("TIME_TAG"), "");
    EXPECT_EQ(query_.Float("ED_VALUE"), 0.0);

    // The header value query: three lines, columns by position.
    query_.ClearSql();
    // The pieces have no space between them ("SITE_COMMENT" then "FROM"), so this query relies on
    // each AddSql adding its own line.
    query_.AddSql("Select ");
    query_.AddSql(
        "STATION_ID,SHEF_ID,TZONE_CODE,LATITUDE,PRIMARY_CHANNEL,LAST_UPDATE,SITE_COMMENT");
    query_.AddSql("FROM NV_SITES WHERE STATION_ID = :SiteID");
    query_.BindText("SiteID", "S1");
    query_.Open();
    ASSERT_EQ(query_.ColumnCount(), 7);
    std::vector<std::string> values;
    for (int i = 0; i < query_.ColumnCount(); ++i)
        values.push_back(query_.TextAt(i));
    // The NULL reads as "", numbers read in their shortest text form, and the 200-character
    // comment reads whole.
    EXPECT_EQ(values, (std::vector<std::string>{"S1", "", "MST", "-39.25", "17",
                                                "2004-12-31 13:45:30", std::string(200, 'c')}));
    EXPECT_TRUE(SameText(query_.ColumnName(2), "TZONE_CODE"));
    EXPECT_EQ(query_.FloatAt(4), 17.0);
    EXPECT_EQ(query_.DateTimeAt(5), At(2004, 12, 31, 13, 45, 30));
    // A non-numeric text throws here, while a NULL reads as zero. TextAt(7) is one past the last
    // of the seven columns.
    EXPECT_THROW(query_.FloatAt(2), TDatabaseError);
    EXPECT_THROW(query_.DateTimeAt(2), TDatabaseError);
    EXPECT_THROW(query_.TextAt(7), TDatabaseError);
}

TEST_P(QueryTest, MultiLineSqlKeepsItsLines) {
    Execute("INSERT INTO NV_SITESENSORS (STE_STATION_ID, SENSORNAME, RIGHT_DIGIT) VALUES "
            "('S1', 'STAGE', '2'), ('S1', 'RAIN', 'two'), ('S2', 'STAGE', NULL);");
    // The lines end with CR LF, LF and bare CR, with a CR LF after the last one. Each ending
    // splits a line and no empty line is left at the end. The "--" comment stays on its own line,
    // so it cannot hide the WHERE clause.
    query_.SetSql("SELECT SENSORNAME, RIGHT_DIGIT\r\nFROM NV_SITESENSORS -- all sensors\n"
                  "WHERE STE_STATION_ID = :SiteID\rORDER BY SENSORNAME DESC\r\n");
    EXPECT_EQ(query_.SqlLines(), (std::vector<std::string>{"SELECT SENSORNAME, RIGHT_DIGIT",
                                                           "FROM NV_SITESENSORS -- all sensors",
                                                           "WHERE STE_STATION_ID = :SiteID",
                                                           "ORDER BY SENSORNAME DESC"}));
    // The lower-case name binds :SiteID, so parameter names are matched ignoring case.
    query_.BindText("siteid", "S1");
    query_.Open();
    std::vector<std::string> rows;
    for (; !query_.Eof(); query_.Next())
        rows.push_back(query_.Text("SENSORNAME") + "=" + query_.Text("RIGHT_DIGIT"));
    // The S2 row is left out, and the descending order puts STAGE before RAIN.
    EXPECT_EQ(rows, (std::vector<std::string>{"STAGE=2", "RAIN=two"}));
}

TEST_P(QueryTest, RowCountOfSmallResults) {
    Execute("INSERT INTO NV_SITES (STATION_ID) VALUES ('A'), ('B'), ('C');");
    query_.SetSql("SELECT STATION_ID FROM NV_SITES WHERE STATION_ID >= :From ORDER BY STATION_ID");
    // From "A" all three sites match, from "C" one matches and from "D" none do. Each case rebinds
    // and reopens the same SQL without closing it first.
    const std::vector<std::pair<std::string, int>> cases = {{"A", 3}, {"C", 1}, {"D", 0}};
    for (const auto& [from, count] : cases) {
        query_.BindText("From", from);
        query_.Open();
        // The count comes before any Next, and the walk that follows must still see every row.
        EXPECT_EQ(query_.RowCount(), count) << from;
        EXPECT_EQ(query_.Eof(), count == 0);
        // Counting does not move the cursor.
        int walked = 0;
        for (; !query_.Eof(); query_.Next())
            ++walked;
        EXPECT_EQ(walked, count);
        EXPECT_EQ(query_.RowCount(), count);
    }
}

TEST_P(QueryTest, BlockFetchReturnsEveryRowInOrder) {
    constexpr int Rows = 5000;
    std::vector<DataRow> rows;
    const double start = At(2004, 1, 1);
    for (int i = 0; i < Rows; ++i)
        rows.push_back({"S1", "STAGE", TimeText(start + i / 1440.0), i * 0.5 - 100, {}});
    Execute(InsertDataSql(rows));
    query_.SetSql("SELECT TIME_TAG, ED_VALUE FROM NV_DATA1 WHERE STATION_ID = :SiteID AND "
                  "SENSORNAME = :Sensor ORDER BY TIME_TAG ASC");
    query_.BindText("SiteID", "S1");
    query_.BindText("Sensor", "STAGE");
    // The second pass counts the rows before walking them. Counting must not lose or reorder any
    // rows already fetched in blocks.
    for (bool countFirst : {false, true}) {
        query_.Open();
        if (countFirst) {
            EXPECT_EQ(query_.RowCount(), Rows);
        }
        // The indexes are looked up once; the loop then reads by position.
        const int time = query_.ColumnIndex("TIME_TAG");
        const int value = query_.ColumnIndex("ED_VALUE");
        int i = 0;
        int mismatches = 0;
        for (; !query_.Eof(); query_.Next(), ++i)
            if (TimeText(query_.DateTimeAt(time)) != TimeText(start + i / 1440.0) ||
                query_.FloatAt(value) != i * 0.5 - 100)
                ++mismatches;
        EXPECT_EQ(i, Rows);
        EXPECT_EQ(mismatches, 0);
    }
}

TEST_P(QueryTest, ErrorsCarryTheDriversMessage) {
    // A misspelt keyword: the driver's own syntax message must come through, and the failed Open
    // must leave the query inactive.
    query_.SetSql("SELEC STATION_ID FROM NV_SITES");
    EXPECT_THAT([&] { query_.Open(); },
                ::testing::ThrowsMessage<TDatabaseError>(HasSubstr("syntax error")));
    EXPECT_FALSE(query_.Active());

    query_.SetSql("SELECT NO_SUCH_COLUMN FROM NV_SITES");
    EXPECT_THAT([&] { query_.Open(); },
                ::testing::ThrowsMessage<TDatabaseError>(HasSubstr(
                    GetParam() == Backend::Sqlite ? "no such column" : "does not exist")));

    query_.SetSql("SELECT STATION_ID FROM NV_SITES WHERE STATION_ID = :SiteID");
    // Binding a name the SQL does not use throws at once. Opening with :SiteID still unbound then
    // throws and names it.
    EXPECT_THAT([&] { query_.BindText("Site", "S1"); },
                ::testing::ThrowsMessage<TDatabaseError>(HasSubstr("\"Site\" not found")));
    EXPECT_THAT([&] { query_.Open(); }, ::testing::ThrowsMessage<TDatabaseError>(
                                            HasSubstr("No value for parameter \"SiteID\"")));

    // The connection is never opened, so Open must fail and name the database.
    TOdbcConnection notOpen;
    notOpen.SetDatabaseName("NOT_OPEN");
    TOdbcQuery elsewhere(&notOpen);
    elsewhere.SetSql("SELECT 1");
    EXPECT_THAT([&] { elsewhere.Open(); }, ::testing::ThrowsMessage<TDatabaseError>(
                                               HasSubstr("\"NOT_OPEN\" is not connected")));
}

INSTANTIATE_TEST_SUITE_P(Databases, QueryTest, AllBackends(), BackendName);

// SQLite keeps texts longer than their declared size: a little longer reads
// whole, much longer is an error rather than a silently cut value.
TEST_F(SqliteDsnTest, TextBeyondItsDeclaredSizeIsReadWholeOrRefused) {
    // These lengths make the two cases: 250 characters reads whole, 300 characters throws.
    const std::string longer(250, 'x');
    const std::string tooLong(300, 'y');
    Source().Database().Execute("INSERT INTO NV_SITES (STATION_ID, SHEF_ID) VALUES ('S1', '" +
                                longer + "'), ('S2', '" + tooLong + "');");
    TOdbcConnection connection;
    ConnectTo(connection, Source());
    TOdbcQuery query(&connection);
    query.SetSql("SELECT SHEF_ID FROM NV_SITES WHERE STATION_ID = :SiteID");
    query.BindText("SiteID", "S1");
    query.Open();
    EXPECT_EQ(query.Text("SHEF_ID"), longer);
    // Rebinding and reopening on S2 throws, names the column and leaves the query inactive.
    query.BindText("SiteID", "S2");
    EXPECT_THAT([&] { query.Open(); },
                ::testing::ThrowsMessage<TDatabaseError>(HasSubstr("SHEF_ID is longer than")));
    EXPECT_FALSE(query.Active());
}

} // namespace
