#include "tests/core/CoreTestSupport.h"
#include "tests/faults/FaultTestSupport.h"

#include "app/core/AppCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int RowsPerSensor = 10000;

// A.Stage and A.Rain with a reading every minute from 5 January 2004 on.
const char* const MinuteRows = R"(
INSERT INTO NV_SITES (STATION_ID, SHEF_ID, TZONE_CODE) VALUES ('A', 'NVA', 'MST');
INSERT INTO NV_SITESENSORS (STE_STATION_ID, SENSORNAME, SHEF_PE_CODE, RIGHT_DIGIT) VALUES
('A', 'Stage', 'HG', '2'), ('A', 'Rain', 'PC', '1');
INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE)
SELECT 'A', 'Stage', TIMESTAMP '2004-01-05 00:00:00' + n * INTERVAL '1 minute', (n % 500) / 100.0
FROM generate_series(0, 9999) AS n;
INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE)
SELECT 'A', 'Rain', TIMESTAMP '2004-01-05 00:00:00' + n * INTERVAL '1 minute', (n % 50) / 10.0
FROM generate_series(0, 9999) AS n;
)";

// The file an export of every reading writes: one line a minute.
std::string EveryReading() {
    std::string text;
    char line[64];
    for (int n = 0; n < RowsPerSensor; ++n) {
        const int minutes = n % 1440;
        std::snprintf(line, sizeof line, "01/%02d/2004,%02d:%02d:00,%d.%02d,%d.%d\r\n",
                      5 + n / 1440, minutes / 60, minutes % 60, n % 500 / 100, n % 500 % 100,
                      n % 50 / 10, n % 10);
        text += line;
    }
    return text;
}

// Ends every other session of the test database, as a server restart or a
// network failure would.
void TerminateSessions(TestDatabase& database) {
    database.Execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                     "WHERE datname = current_database() AND pid <> pg_backend_pid();");
}

// Ends the export's session once it has read the given row of a sensor.
class TerminatingObserver : public TRecordingObserver {
  public:
    TerminatingObserver(TestDatabase& database, std::string sensor, int row)
        : database_(database), prefix_("Primary database data for \"A." + sensor + "\""),
          row_(row) {}

    void StatusPosted(const std::string& logLine) override {
        TRecordingObserver::StatusPosted(logLine);
        if (row_ > 0 && posted.back().starts_with(prefix_) && ++rows_ == row_)
            TerminateSessions(database_);
    }
    bool Terminated() const { return rows_ >= row_; }

  private:
    TestDatabase& database_;
    std::string prefix_;
    int row_;
    int rows_ = 0;
};

struct TBrokenFetchCase {
    const char* name;
    // The data source asks for psqlODBC's cursor fetching itself, in blocks
    // of 100; the program reads through a cursor (its own blocks of 1000)
    // either way, so the rows stay on the server until fetched.
    bool cursor;
    const char* sensor;
    // As the failure names it; empty for either sensor, as the two are read
    // side by side and the one whose rows are fetched next meets the break.
    const char* failing;
    // The session ends after this row; 0 ends it in the message pump
    // before the second sensor's query. The rows are read ahead of the
    // export by at most about 5000 rows (nine chunks of 512 and a block of
    // 256), and the driver asks the server for 1000 at a time: at row 150 of
    // 10000 the server still holds the last rows.
    int row;
    // The group appends to a file that holds lines of earlier exports: they
    // stay as they were, and the next export adds every reading once.
    bool append = false;
};

// The server ends the export's session while it reads: the group fails with
// the driver's reason, writes nothing, keeps its start, and the next export
// (on a new connection) writes every reading once.
TEST(ConnectionFaults, ABrokenConnectionFailsTheGroupAndTheNextExportWritesEachReadingOnce) {
    const TBrokenFetchCase cases[] = {
        {"cursor, first sensor at row 150", true, "Stage", "", 150},
        {"cursor, second sensor at row 10", true, "Rain", "", 10},
        {"cursor, second sensor with its last rows on the server", true, "Rain", "", 150},
        {"cursor, appending to a file, first sensor at row 150", true, "Stage", "", 150, true},
        {"whole results, between the two queries", false, "Rain", "A.RAIN", 0},
    };
    TestDataSource source(Backend::Postgres);
    source.Database().Execute(MinuteRows);
    const std::string expected = EveryReading();
    int dsnNumber = 0;
    for (const TBrokenFetchCase& c : cases) {
        SCOPED_TRACE(c.name);
        DsnEntry dsn = source.Database().Dsn("NVFAULTS" + std::to_string(++dsnNumber));
        if (c.cursor)
            dsn.attributes.insert(dsn.attributes.end(),
                                  {{"UseDeclareFetch", "1"}, {"Fetch", "100"}});
        source.Config().AddDsn(dsn);
        TempFolder folder;
        const std::string output = folder.File("out.txt");
        const std::string settings = folder.File("ZURarezi.NFG");
        const std::string earlier = c.append ? "01/04/2004,23:59:00,9.99,9.9\r\n" : "";
        if (c.append)
            WriteFileText(output, earlier);
        std::string text =
            GroupsText({{"G", GroupKeys("ASCII", output, {"A.Stage", "A.Rain"},
                                        {{"Start", "01/05/2004 00:00:00"},
                                         {"Stop", "01/12/2004 00:00:00"},
                                         {"AppendFile", c.append ? "YES" : "NO"}})}}) +
            DatabaseText(source);
        text = Replaced(text, "ODBC Data Source=" + source.DsnName() + "\r\n",
                        "ODBC Data Source=" + dsn.name + "\r\n");
        WriteFileText(settings, text);

        TAppCore core{[] { return At(2004, 1, 8, 0, 0, 0); }};
        TerminatingObserver observer(source.Database(), c.sensor, c.row);
        core.SetObserver(&observer);
        core.Start(settings);
        core.Status().SetDetailLevel(TDetailLevel::High);
        bool terminated = false;
        if (c.row == 0) {
            core.SetMessagePump([&] {
                const std::vector<std::string> log = core.Engine().Queries().QueryLog();
                const bool firstOpened =
                    std::any_of(log.begin(), log.end(), [](const std::string& line) {
                        return line.find("SELECT TIME_TAG") != std::string::npos;
                    });
                if (firstOpened && !terminated) {
                    TerminateSessions(source.Database());
                    terminated = true;
                }
            });
        }
        core.Scheduler().ExportNow({"G"});
        core.SetMessagePump(nullptr);
        EXPECT_TRUE(c.row == 0 ? terminated : observer.Terminated());

        std::vector<std::string> failures;
        for (const std::string sensor : {"A.STAGE", "A.RAIN"}) {
            if (*c.failing == '\0' || sensor == c.failing)
                failures.push_back("Error 1307: Primary database query failed for \"" + sensor +
                                   "\": ");
        }
        int failed = 0;
        for (const std::string& line : observer.posted) {
            for (const std::string& failure : failures) {
                if (line.starts_with(failure) && line.size() > failure.size())
                    ++failed;
            }
        }
        EXPECT_EQ(failed, 1) << LastLines(observer.posted);
        EXPECT_EQ(fs::exists(output), c.append);
        std::vector<std::string> files = {"ZURarezi.NFG", "ZURarezi.NFG.activity",
                                          "ZURarezi.NFG.lock"};
        if (c.append) {
            files.push_back("out.txt");
            EXPECT_EQ(ReadFileText(output), earlier);
        }
        EXPECT_EQ(FileNamesIn(folder.Path()), files);
        EXPECT_EQ(ReadFileText(settings), text);
        EXPECT_EQ(core.Table().Records[0].Start, "01/05/2004 00:00:00");

        core.Scheduler().ExportNow({"G"});
        EXPECT_EQ(ReadFileText(output), earlier + expected);
        EXPECT_EQ(core.Table().Records[0].Start, "01/11/2004 22:39:00");
        EXPECT_EQ(StartIn(ReadFileText(settings)), "01/11/2004 22:39:00");
        core.SetObserver(nullptr);
        core.Shutdown(TAppCore::TShutdownSave::StartTimesOnly);
    }
}

} // namespace
