// Exports as daily operation meets them: loggers that stamp the second the
// export runs, fractions of a second, values that are no readings, rows
// that share a TIME_TAG, sensors that lag, a lookup that fails. Every
// reading reaches the output once, or the operator hears of it.

#include "tests/engine/RunTestSupport.h"

#include "support/CalendarDateTime.h"
#include "support/Format.h"
#include "support/TextOps.h"
#include "tests/dbfixture/OdbcConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace {

std::string TagOf(TimeValue t) {
    return CalendarDateTimeText(TimeValueToDateTime(t));
}

std::string OutputOf(const TempFolder& folder) {
    const auto files = FilesIn(folder.Path());
    const auto found = files.find("out.txt");
    return found == files.end() ? std::string() : found->second;
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The lines holding a reading that occur more than once; a record of
// missing values at the same time may come again.
std::vector<std::string> Repeated(const std::string& text) {
    std::vector<std::string> lines;
    for (const std::string& line : LinesOf(text)) {
        if (!line.ends_with(",\r"))
            lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> repeated;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i] == lines[i - 1])
            repeated.push_back(lines[i]);
    }
    return repeated;
}

void WaitForNextSecond() {
    const TimeValue now = CurrentTime();
    while (CurrentTime() == now)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// A table of the reference schema that a test drops or changes, made again
// when the test ends, as the PostgreSQL server serves every test.
class TTableRestored {
  public:
    TTableRestored(TestDatabase& database, std::string table)
        : database_(database), table_(std::move(table)) {}
    ~TTableRestored() {
        std::ifstream file(FixturePaths::SchemaFile());
        const std::string schema((std::istreambuf_iterator<char>(file)),
                                 std::istreambuf_iterator<char>());
        const size_t begin = schema.find("CREATE TABLE " + table_ + " (");
        const size_t end = schema.find(");", begin);
        database_.Execute("DROP TABLE IF EXISTS " + table_ + "; " +
                          schema.substr(begin, end + 2 - begin));
    }
    TTableRestored(const TTableRestored&) = delete;
    TTableRestored& operator=(const TTableRestored&) = delete;

  private:
    TestDatabase& database_;
    const std::string table_;
};

class DailyOperation : public ::testing::TestWithParam<Backend> {};

// A logger stamps a reading at the second the export runs (Stop NOW, the
// stop included): the start moves to it, and the next export writes only
// what came after, in the merge form and in the interval form, whose grid
// ends exactly at that second.
TEST_P(DailyOperation, AReadingAtTheExportsOwnSecondIsWrittenOnce) {
    struct TCase {
        const char* name;
        int32_t dataInterval;
        TimeValue lastRecordBeforeNow;
    };
    for (const TCase& c : {TCase{"merge", 0, 0}, TCase{"interval of a second", 1, 1}}) {
        SCOPED_TRACE(c.name);
        TExportDatabases databases(GetParam());
        TempFolder output;
        TIniRecord record = FixtureGroup();
        record.AlignData = true;
        record.DataInterval = c.dataInterval;
        record.TimeBoundary = 1;
        record.Stop = "NOW";
        record.OutputFile = output.File("out.txt");
        TExpdata engine;
        // The first export must run within the second its newest reading
        // is stamped with; a slow machine gets another try.
        TimeValue now = 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            WaitForNextSecond();
            now = CurrentTime();
            record.Start = J(now - 10);
            databases.Primary().Execute(
                "DELETE FROM NV_DATA1 WHERE SENSORNAME = 'Now'; INSERT INTO NV_DATA1 "
                "(STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE) VALUES ('A', 'Now', '" +
                TagOf(now - 2) + "', 1), ('A', 'Now', '" + TagOf(now - 1) +
                "', 2), ('A', 'Now', '" + TagOf(now) + "', 3);");
            std::filesystem::remove(output.File("out.txt"));
            const TRunOutcome first =
                databases.Run(engine, record, PlainOptions(), {{1, "A", "Now"}});
            ASSERT_EQ(first.failure, "");
            if (CurrentTime() == now) {
                EXPECT_EQ(first.start, J(now - c.lastRecordBeforeNow));
                break;
            }
        }
        record = engine.GroupStore().GetGroup(0);
        WaitForNextSecond();
        const TRunOutcome second = databases.Run(engine, record, PlainOptions(), {{1, "A", "Now"}});
        EXPECT_EQ(second.failure, "");
        const std::string text = OutputOf(output);
        EXPECT_EQ(Repeated(text), std::vector<std::string>{}) << text;
        for (const TimeValue t : {now - 2, now - 1, now})
            EXPECT_NE(text.find(J(t).substr(11)), std::string::npos) << J(t) << " in " << text;
    }
}

// Readings with fractions of a second: their records carry the whole second,
// the start moves exactly after the last of them and never past one that
// comes later within the same second.
TEST_P(DailyOperation, FractionsOfASecondAcrossExports) {
    TExportDatabases databases(GetParam());
    TempFolder output;
    TIniRecord record = FixtureGroup();
    record.TimeBoundary = 1;
    record.OutputFile = output.File("out.txt");
    record.AppendFile = true;
    TExpdata engine;
    const auto insert = [&](const std::string& tag, int value) {
        databases.Primary().Execute(
            "INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE) VALUES ('A', "
            "'Fine', '" +
            tag + "', " + std::to_string(value) + ");");
    };
    struct TStep {
        std::vector<std::pair<std::string, int>> inserted;
        std::string written;
        std::string start;
    };
    const std::vector<TStep> steps = {
        {{{"2004-01-05 10:00:59.123456", 1}}, "01/05/2004,10:00:59,1.000", "01/05/2004 10:00:59"},
        // The row of the last start is not written again.
        {{}, "", "01/05/2004 10:00:59"},
        // Half a second apart, both in the second 10:01:00: the start stays there.
        {{{"2004-01-05 10:01:00.4", 2}, {"2004-01-05 10:01:00.6", 3}},
         "01/05/2004,10:01:00,2.000\r\n01/05/2004,10:01:00,3.000",
         "01/05/2004 10:01:00"},
        // Arriving later within that second, it is still exported.
        {{{"2004-01-05 10:01:00.8", 4}}, "01/05/2004,10:01:00,4.000", "01/05/2004 10:01:00"},
    };
    std::string expected;
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("export " + std::to_string(i + 1));
        for (const auto& [tag, value] : steps[i].inserted)
            insert(tag, value);
        const TRunOutcome run = databases.Run(engine, record, PlainOptions(), {{1, "A", "Fine"}});
        EXPECT_EQ(run.failure, "");
        if (!steps[i].written.empty())
            expected += steps[i].written + "\r\n";
        EXPECT_EQ(OutputOf(output), expected);
        EXPECT_EQ(run.start, steps[i].start);
        record = engine.GroupStore().GetGroup(0);
    }
}

// Values that are no readings are missing readings, reported with their
// site, sensor and time; the interval form writes the missing data text.
TEST_P(DailyOperation, ValuesThatAreNoReadingsAreMissing) {
    const bool sqlite = GetParam() == Backend::Sqlite;
    struct TCase {
        const char* name;
        std::string cell;
        std::string message;
        bool sqliteOnly;
    };
    const std::vector<TCase> cases = {
        {"NULL", "NULL",
         "Value of \"A.Cell\" at \"01/05/2004 11:00:00\" is empty; taken as missing", false},
        {"empty text", "''",
         "Value of \"A.Cell\" at \"01/05/2004 11:00:00\" is empty; taken as missing", true},
        {"NaN", sqlite ? "'nan'" : "'NaN'",
         std::string("Value \"") + (sqlite ? "nan" : "NaN") +
             "\" of \"A.Cell\" at \"01/05/2004 11:00:00\" is not a number; taken as missing",
         false},
        {"infinity", sqlite ? "'inf'" : "'Infinity'",
         std::string("Value \"") + (sqlite ? "inf" : "Infinity") +
             "\" of \"A.Cell\" at \"01/05/2004 11:00:00\" is not a number; taken as missing",
         false},
        {"1e308", "1e308",
         "\" of \"A.Cell\" at \"01/05/2004 11:00:00\" is too large to be a reading; taken as "
         "missing",
         false},
        {"text", "'abc'",
         "Value \"abc\" of \"A.Cell\" at \"01/05/2004 11:00:00\" is not a number; taken as missing",
         true},
        {"text with a newline", "'x' || char(10) || '.A EVIL 1'",
         "Value \"x\\n.A EVIL 1\" of \"A.Cell\" at \"01/05/2004 11:00:00\" is not a number; taken "
         "as missing",
         true},
    };
    for (const TCase& c : cases) {
        if (c.sqliteOnly && !sqlite)
            continue;
        SCOPED_TRACE(c.name);
        TExportDatabases databases(GetParam());
        databases.Primary().Execute(
            "INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE) VALUES ('A', "
            "'Cell', '2004-01-05 10:00:00', 1.5), ('A', 'Cell', '2004-01-05 11:00:00', " +
            c.cell + ");");
        TempFolder output;
        TIniRecord record = FixtureGroup();
        record.DataInterval = 3600;
        record.MissingData = "-9999";
        record.Stop = "01/05/2004 12:00:00";
        record.OutputFile = output.File("out.txt");
        TCollectingSink sink(TDetailLevel::Low);
        TExpdata engine;
        engine.Report().SetStatusSink(&sink);

        const TRunOutcome run = databases.Run(engine, record, PlainOptions(), {{1, "A", "Cell"}});

        EXPECT_EQ(run.failure, "");
        EXPECT_EQ(OutputOf(output),
                  CrLfLines({"01/05/2004,10:00:00,1.500", "01/05/2004,11:00:00,-9999"}));
        ASSERT_FALSE(sink.Messages.empty());
        EXPECT_TRUE(sink.Messages.front().ends_with(c.message)) << sink.Messages.front();
        EXPECT_EQ(sink.Messages.front().find('\n'), std::string::npos);
    }
}

// Rows of one sensor with the same TIME_TAG, in a table without the key,
// wherever the end of a page falls among them, are all read once.
TEST_P(DailyOperation, EqualTimesAcrossTheEndOfAPage) {
    TExportDatabases databases(GetParam());
    const TTableRestored restored(databases.Primary(), "NV_DATA1");
    databases.Primary().Execute(
        "DROP TABLE NV_DATA1; CREATE TABLE NV_DATA1 (STATION_ID VARCHAR(20), SENSORNAME "
        "VARCHAR(20), TIME_TAG TIMESTAMP, ED_VALUE DOUBLE PRECISION, HIGH_HIGH_FLAG CHAR(1), "
        "HIGH_FLAG CHAR(1), LOW_LOW_FLAG CHAR(1), LOW_FLAG CHAR(1), ROC_FLAG CHAR(1), "
        "NO_CHG_FLAG CHAR(1), AVG_FLAG CHAR(1), STD_DEV_FLAG CHAR(1), ALARM_FLAG CHAR(1), "
        "FLAG1 CHAR(1), FLAG2 CHAR(1), FLAG3 CHAR(1), FLAG4 CHAR(1));"
        "INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE) VALUES "
        "('A', 'Dup', '2004-01-05 10:00:00', 1), ('A', 'Dup', '2004-01-05 10:01:00', 2),"
        "('A', 'Dup', '2004-01-05 10:01:00', 3), ('A', 'Dup', '2004-01-05 10:02:00', 4),"
        "('A', 'Dup', '2004-01-05 10:02:00', 5), ('A', 'Dup', '2004-01-05 10:02:00', 4),"
        "('A', 'Dup', '2004-01-05 10:03:00', 7);");
    std::vector<std::string> unpaged;
    for (const int64_t pageRows : {int64_t{0}, int64_t{1}, int64_t{2}, int64_t{3}, int64_t{4}}) {
        SCOPED_TRACE("page of " + std::to_string(pageRows));
        TempFolder output;
        TIniRecord record = FixtureGroup();
        record.AlignData = false;
        record.OutputFile = output.File("out.txt");
        TExpdata engine;
        engine.Options().QueryPageRows = pageRows;

        const TRunOutcome run = databases.Run(engine, record, PlainOptions(), {{1, "A", "Dup"}});

        EXPECT_EQ(run.failure, "");
        std::vector<std::string> lines = LinesOf(OutputOf(output));
        // The database orders rows of one TIME_TAG as it likes.
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines.size(), 7u);
        if (pageRows == 0)
            unpaged = lines;
        else
            EXPECT_EQ(lines, unpaged);
    }
}

// The start moves on to the group's newest data; a sensor whose readings end
// more than a data interval (an hour without one) before it is named in a
// warning and in the result, one without a reading in the window too.
TEST_P(DailyOperation, SensorsTheStartLeavesBehindAreNamed) {
    TExportDatabases databases(GetParam());
    TempFolder output;
    TIniRecord record = FixtureGroup();
    record.Stop = "01/06/2004 02:00:00";
    record.OutputFile = output.File("out.txt");
    TCollectingSink sink(TDetailLevel::Low);
    TExpdata engine;
    engine.Report().SetStatusSink(&sink);
    PutGroup(engine, record, PlainOptions(),
             {{1, "A", "Stage"}, {2, "A", "Rain"}, {3, "A", "Wind"}});

    const TExportResult result =
        engine.RunExport(0, {databases.PrimaryConnection(), nullptr, false});

    ASSERT_TRUE(result.Succeeded());
    EXPECT_EQ(engine.GroupStore().GetGroup(0).Start, "01/06/2004 01:00:00");
    EXPECT_EQ(result.Lags, (std::vector<TSensorLag>{{"A", "Rain", At(2004, 1, 5, 13), 12 * 3600},
                                                    {"A", "Wind", 0, 16 * 3600}}));
    const std::vector<std::string> warnings = {
        "Warning: start moved to \"01/06/2004 01:00:00\", 43200 seconds after the last reading of "
        "\"A.Rain\" at \"01/05/2004 13:00:00\"; its readings that arrive later are not exported "
        "(see SettleTime)",
        "Warning: start moved to \"01/06/2004 01:00:00\" with no reading of \"A.Wind\" since "
        "\"01/05/2004 09:00:00\"; its readings that arrive later are not exported (see "
        "SettleTime)"};
    for (const std::string& warning : warnings)
        EXPECT_NE(std::find(sink.Messages.begin(), sink.Messages.end(), warning),
                  sink.Messages.end())
            << warning;
}

// The settle time holds the window's stop back, so that the readings of its
// last stretch wait for the next export.
TEST_P(DailyOperation, TheSettleTimeHoldsTheStopBack) {
    struct TCase {
        int32_t settleTime;
        std::string start;
        std::string lastLine;
    };
    for (const TCase& c : {TCase{0, "01/05/2004 13:00:00", "01/05/2004,13:00:00,1.50,0.0"},
                           TCase{5400, "01/05/2004 12:00:00", "01/05/2004,12:00:00,,0.5"}}) {
        SCOPED_TRACE(c.settleTime);
        TExportDatabases databases(GetParam());
        TempFolder output;
        TIniRecord record = FixtureGroup();
        record.SettleTime = c.settleTime;
        record.OutputFile = output.File("out.txt");
        TExpdata engine;

        const TRunOutcome run = databases.Run(engine, record, PlainOptions(), StageAndRain);

        EXPECT_EQ(run.failure, "");
        EXPECT_EQ(run.start, c.start);
        const std::vector<std::string> lines = LinesOf(OutputOf(output));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.lastLine + "\r");
    }
}

// A lookup of the decimals that fails fails the group as its data query
// would: the driver's reason, nothing written, the start kept.
TEST_P(DailyOperation, AFailedLookupFailsTheGroup) {
    TExportDatabases databases(GetParam());
    const TTableRestored restored(databases.Primary(), "NV_SITESENSORS");
    databases.Primary().Execute("DROP TABLE NV_SITESENSORS;");
    TempFolder output;
    TIniRecord record = FixtureGroup();
    record.OutputFile = output.File("out.txt");
    TExpdata engine;

    const TRunOutcome run = databases.Run(engine, record, PlainOptions(), StageAndRain);

    EXPECT_TRUE(run.failure.starts_with("Error 1307: Primary database query failed for "
                                        "\"A.STAGE\": "))
        << run.failure;
    EXPECT_NE(AsciiUpper(run.failure).find("NV_SITESENSORS"), std::string::npos) << run.failure;
    EXPECT_TRUE(FilesIn(output.Path()).empty());
    EXPECT_EQ(run.start, record.Start);
}

// Rows without a slot of the data interval: each posted at High detail, one
// line per sensor and run below.
TEST_P(DailyOperation, ErrorDataIsSummedUpBelowHighDetail) {
    std::string rows;
    for (int minute = 0; minute < 60; ++minute)
        rows += std::string(rows.empty() ? "" : ",") +
                "('A', 'Fast', '2004-01-05 10:" + (minute < 10 ? "0" : "") +
                std::to_string(minute) + ":00', " + std::to_string(minute) + ")";
    struct TCase {
        TDetailLevel level;
        std::vector<std::string> lines;
    };
    std::vector<std::string> each;
    for (int minute = 1; minute < 60; ++minute)
        each.push_back(FormatText("Error data: 01/05/2004 10:%p:00 - A.Fast - %p.000.",
                                  {std::string(minute < 10 ? "0" : "") + std::to_string(minute),
                                   std::to_string(minute)}));
    const std::vector<std::string> summary = {
        "Error data: 59 rows of \"A.Fast\" from \"01/05/2004 10:01:00\" to \"01/05/2004 "
        "10:59:00\" have no slot of the data interval; left out."};
    for (const TCase& c : {TCase{TDetailLevel::Low, summary}, TCase{TDetailLevel::Medium, summary},
                           TCase{TDetailLevel::High, each}}) {
        SCOPED_TRACE(static_cast<int>(c.level));
        TExportDatabases databases(GetParam());
        databases.Primary().Execute(
            "INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE) VALUES " + rows +
            ";");
        TempFolder output;
        TIniRecord record = FixtureGroup();
        record.DataInterval = 3600;
        record.AddMissingRecords = true;
        record.MissingData = "M";
        record.Stop = "01/05/2004 12:00:00";
        record.OutputFile = output.File("out.txt");
        TCollectingSink sink(c.level);
        TExpdata engine;
        engine.Report().SetStatusSink(&sink);

        const TRunOutcome run = databases.Run(engine, record, PlainOptions(), {{1, "A", "Fast"}});

        EXPECT_EQ(run.failure, "");
        std::vector<std::string> errorData;
        for (const std::string& message : sink.Messages) {
            if (message.starts_with("Error data: "))
                errorData.push_back(message);
        }
        EXPECT_EQ(errorData, c.lines);
        EXPECT_EQ(OutputOf(output),
                  CrLfLines({"01/05/2004,10:00:00,0.000", "01/05/2004,11:00:00,M"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, DailyOperation, AllBackends(), BackendName);

} // namespace
