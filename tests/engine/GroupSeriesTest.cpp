/*
 * Checks how ReadGroupSeries turns database rows into one time-ordered series per site-sensor for
 * a window, and how a failed query is reported. Each test's SetUp loads SeriesRows into the SQLite
 * source and opens connection_ on it. Read stores a group record and a site list in the engine's
 * group store at index 0, then reads through the same index. The first test compares each result
 * as text lines from Texts. The second checks that a TDatabaseError names both the site-sensor
 * whose query failed and the cause.
 */
#include "engine/GroupSeries.h"

#include "engine/Expdata.h"
#include "odbc/DatabaseError.h"
#include "odbc/OdbcConnection.h"
#include "support/Format.h"
#include "tests/dbfixture/DbFixture.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/odbc/OdbcTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Stage's rows are inserted out of time order, with one a second before and
// one a second after the window of 10:00 to 14:00, a text value and a NULL;
// Rain has a flagged row; Flow has rows in the post-processed table only.
const char* const SeriesRows = R"(
INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE, HIGH_FLAG) VALUES
('A', 'Stage', '2004-01-05 13:00:00', 1.5, NULL),
('A', 'Stage', '2004-01-05 14:00:01', 9, NULL),
('A', 'Stage', '2004-01-05 10:00:00', 1.2, NULL),
('A', 'Stage', '2004-01-05 09:59:59', 9, NULL),
('A', 'Stage', '2004-01-05 11:30:00', 'n/a', NULL),
('A', 'Stage', '2004-01-05 14:00:00', 1.6, NULL),
('A', 'Stage', '2004-01-05 12:00:00', NULL, NULL),
('A', 'Stage', '2004-01-05 11:00:00', 1.3, NULL),
('A', 'Stage', '2004-01-06 00:00:00', 2.0, NULL),
('A', 'Rain', '2004-01-05 10:00:00', 0.5, NULL),
('A', 'Rain', '2004-01-05 11:00:00', 7.5, '1'),
('A', 'Rain', '2004-01-05 12:00:00', 0, '0');
INSERT INTO NV_PPDATA1 (STATION_ID, DATA_LABEL, TIME_TAG, PP_VALUE) VALUES
('B', 'Flow', '2004-01-05 10:00:00', 4.25),
('B', 'Flow', '2004-01-05 12:00:00', 4.5);
)";

// A series as text: its label, then "time value" per reading, "-" for a gap.
std::vector<std::string> Texts(const std::vector<TSiteSensorSeries>& series, bool use24Hour) {
    // Series are flattened in the order they come back, so a comparison also checks the order of
    // series and of points.
    std::vector<std::string> texts;
    for (const TSiteSensorSeries& one : series) {
        // The label line with its colon opens each series, so a series with no points still shows
        // as a lone label.
        texts.push_back(one.Label + ":");
        for (const TSeriesPoint& point : one.Points)
            texts.push_back(
                FormatText("%j ", {point.Time}, use24Hour) +
                (std::isnan(point.Value) ? std::string("-") : FormatText("%1.2r", {point.Value})));
    }
    return texts;
}

// Each test gets freshly loaded rows and its own open connection; engine_ is shared by every Read
// call in one test.
class GroupSeriesTest : public SqliteDsnTest {
  protected:
    void SetUp() override {
        SqliteDsnTest::SetUp();
        // The rows go in through the source's own database before connection_ is opened, so every
        // query in the test sees all of SeriesRows.
        Source().Database().Execute(SeriesRows);
        ConnectTo(connection_, Source());
    }
    void TearDown() override {
        // The connection is closed before the base fixture's teardown runs.
        connection_.Close();
        SqliteDsnTest::TearDown();
    }

    // Every call puts its record and a shared copy of its site list at index 0 and reads index 0,
    // so the cases of a loop all go through that one entry of engine_'s group store.
    std::vector<TSiteSensorSeries> Read(const TIniRecord& record, const TSiteList& sites,
                                        TimeValue start, TimeValue stop,
                                        TOdbcConnection* database = nullptr) {
        engine_.GroupStore().PutGroup(record, 0);
        engine_.GroupStore().PutSiteList(std::make_shared<TSiteList>(sites), 0);
        // A null database means the fixture's open connection; the failure test passes an unopened
        // one instead.
        return ReadGroupSeries(engine_.GroupStore(), 0,
                               database != nullptr ? database : &connection_, start, stop);
    }

    TOdbcConnection connection_;
    TExpdata engine_;
};

TEST_F(GroupSeriesTest, ReadsEachSiteSensorInTimeOrderWithBothWindowEnds) {
    struct Case {
        const char* name;
        bool allData;
        const char* table;
        TSiteList sites;
        TimeValue start;
        TimeValue stop;
        // The time texts print midnight as 24:00:00 of the day before.
        bool use24Hour;
        std::vector<std::string> expected;
    };
    // Series come back in site-list order, Stage first, whatever order the rows were inserted in.
    const TSiteList stageAndRain = {{1, "A", "Stage"}, {2, "A", "Rain"}};
    // Trace of the first case: 09:59:59 and 14:00:01 fall outside 10:00 to 14:00 and are dropped,
    // both ends are kept, the 'n/a' text and the NULL become "-" gaps, and the Rain row flagged
    // '1' stays because AllData is set.
    const std::vector<Case> cases = {
        {"all data",
         true,
         "NV_DATA1",
         stageAndRain,
         At(2004, 1, 5, 10),
         At(2004, 1, 5, 14),
         false,
         {"A.Stage:", "01/05/2004 10:00:00 1.20", "01/05/2004 11:00:00 1.30",
          "01/05/2004 11:30:00 -", "01/05/2004 12:00:00 -", "01/05/2004 13:00:00 1.50",
          "01/05/2004 14:00:00 1.60", "A.Rain:", "01/05/2004 10:00:00 0.50",
          "01/05/2004 11:00:00 7.50", "01/05/2004 12:00:00 0.00"}},
        {"good data leaves the flagged row out",
         false,
         "NV_DATA1",
         {{1, "A", "Rain"}},
         At(2004, 1, 5, 10),
         At(2004, 1, 5, 14),
         false,
         {"A.Rain:", "01/05/2004 10:00:00 0.50", "01/05/2004 12:00:00 0.00"}},
        {"a window of one instant",
         true,
         "NV_DATA1",
         stageAndRain,
         At(2004, 1, 5, 11),
         At(2004, 1, 5, 11),
         false,
         {"A.Stage:", "01/05/2004 11:00:00 1.30", "A.Rain:", "01/05/2004 11:00:00 7.50"}},
        {"a window ending at midnight under the 24-hour convention",
         true,
         "NV_DATA1",
         {{1, "A", "Stage"}},
         At(2004, 1, 5, 14),
         At(2004, 1, 6, 0),
         true,
         {"A.Stage:", "01/05/2004 14:00:00 1.60", "01/05/2004 14:00:01 9.00",
          "01/05/2004 24:00:00 2.00"}},
        {"post-processed data, and a site-sensor without readings",
         true,
         "NV_PPDATA1",
         {{1, "B", "Flow"}, {2, "A", "Stage"}},
         At(2004, 1, 5, 10),
         At(2004, 1, 5, 14),
         false,
         {"B.Flow:", "01/05/2004 10:00:00 4.25", "01/05/2004 12:00:00 4.50", "A.Stage:"}},
    };
    // The same engine_ and connection serve every case, and each case's label shows in any
    // failure.
    for (const Case& c : cases) {
        TIniRecord record;
        record.AllData = c.allData;
        record.DataTable = c.table;
        // The window is the one given, whatever the group's own boundary says.
        record.TimeBoundary = 0;
        record.Use24Hour = c.use24Hour;
        // The start and stop of the case are passed straight to the read.
        const std::vector<TSiteSensorSeries> series = Read(record, c.sites, c.start, c.stop);
        EXPECT_EQ(Texts(series, c.use24Hour), c.expected) << c.name;
    }
}

// Both cases must fail with a TDatabaseError: one from a table that does not exist, one from a
// connection that was never opened.
TEST_F(GroupSeriesTest, AQueryThatFailsNamesTheSiteSensor) {
    struct Case {
        const char* table;
        TOdbcConnection* database;
        const char* reason;
    };
    // Never connected; its name only has to be set for the read to reach a query through it.
    TOdbcConnection unopened;
    unopened.SetDatabaseName("NOTCONNECTED");
    const std::vector<Case> cases = {
        {"NO_SUCH_TABLE", nullptr, "no such table"},
        {"NV_DATA1", &unopened, "not connected"},
    };
    for (const Case& c : cases) {
        TIniRecord record;
        record.AllData = true;
        record.DataTable = c.table;
        try {
            // B.Gate comes first in the list, so the error is expected to name it rather than
            // A.Stage.
            Read(record, {{1, "B", "Gate"}, {2, "A", "Stage"}}, At(2004, 1, 5, 10),
                 At(2004, 1, 5, 14), c.database);
            // Reached only when the read returns normally, which counts as a failure.
            ADD_FAILURE() << c.table << " read without an error";
        } catch (const TDatabaseError& error) {
            const std::string message = error.what();
            // The site-sensor label must appear in double quotes in the message.
            EXPECT_NE(message.find("\"B.Gate\""), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
}

} // namespace
