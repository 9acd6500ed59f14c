/*
 * Checks the monitoring views of an export: the metrics text, the groups --json listing and the
 * record of activity kept beside the settings file. The fixture writes a settings file of three
 * groups, loads it into a TAppCore, connects and exports each group once, so every test starts
 * from a record that already holds one run per group. Tests then read that record through a fresh
 * core, through child zurarezi-cli processes, or by writing to it directly. Samples turns metrics
 * text into metric, then group, then value, so that tests can compare numbers rather than text.
 * The last two tests check that cores or processes that loaded the record at the same time add
 * their runs to the file's counters.
 */
#include "tests/core/CoreTestSupport.h"

#include "app/cli/Metrics.h"
#include "app/core/AppCore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each metric's samples by group, read from the text as a collector reads it.
std::map<std::string, std::map<std::string, long long>> Samples(const std::string& text) {
    std::map<std::string, std::map<std::string, long long>> samples;
    size_t line = 0;
    // Only lines ended by '\n' are read; text after the last newline is ignored.
    for (size_t end; (end = text.find('\n', line)) != std::string::npos; line = end + 1) {
        const std::string sample = text.substr(line, end - line);
        // Comment lines such as "# TYPE" and "# HELP" carry no sample.
        if (sample.starts_with("#"))
            continue;
        const size_t label = sample.find("{group=\"");
        const size_t close = sample.find("\"} ");
        // A line of another shape fails the test, and parsing goes on with the next line.
        if (label == std::string::npos || close == std::string::npos) {
            ADD_FAILURE() << "not a sample: " << sample;
            continue;
        }
        // For example, from "zurarezi_rows_read_total{group=\"Good\"} 4" the name is everything
        // before the label, the group starts 8 characters later (the length of {group=\"), and the
        // value starts 3 characters after the closing quote.
        samples[sample.substr(0, label)][sample.substr(label + 8, close - label - 8)] =
            std::stoll(sample.substr(close + 3));
    }
    return samples;
}

// A group that exports rows, one whose window holds none, and one whose
// output folder is a file, exported once through the core.
class MonitoringTest : public SqliteDsnTest {
  protected:
    // Good exports rows. Empty's Start/Stop window holds no readings and has no Enable key.
    // Broken's output path runs through a regular file, so the file cannot be opened and the run
    // fails with Error 1303.
    void SetUp() override {
        SqliteDsnTest::SetUp();
        Source().Database().Execute(CoreRows);
        const std::string blocked = folder_.File("blocked");
        WriteFileText(blocked, "a file where a folder should be");
        WriteFileText(
            settings_,
            DatabaseText(Source()) +
                GroupsText({{"Good", GroupKeys("ASCII", folder_.File("good.txt"), {"A.Stage"},
                                               {{"Enable", "YES"}})},
                            {"Empty", GroupKeys("ASCII", folder_.File("empty.txt"), {"A.Stage"},
                                                {{"Start", "01/06/2004 00:00:00"},
                                                 {"Stop", "01/06/2004 05:00:00"}})},
                            {"Broken", GroupKeys("ASCII", blocked + "/broken.txt", {"A.Stage"})}}));
        // An assertion failure here ends SetUp, so the test body does not run on a core that has
        // not loaded.
        ASSERT_TRUE(core_.LoadSettings(settings_));
        core_.ConnectAtStartUp();
        // One export of all three groups, whose results are written into the record that the later
        // tests read.
        core_.Scheduler().ExportNow({"Good", "Empty", "Broken"});
    }

    TempFolder folder_;
    std::string settings_ = folder_.File("ZURarezi.NFG");
    TAppCore core_;
};

TEST_F(MonitoringTest, MetricsAfterASuccessANoDataRunAndAFailure) {
    const auto samples = Samples(MetricsText(core_.Table(), core_.Scheduler(),
                                             [this](auto& name) { return core_.Activity(name); }));
    // The expected result for each group. succeeded is checked only as whether the last success
    // time is nonzero.
    struct TExpected {
        const char* group;
        bool succeeded;
        long long rows;
        long long failures;
        long long error;
    };
    const TExpected cases[] = {
        {"Good", true, 4, 0, 0},
        {"Empty", true, 0, 0, 0},
        {"Broken", false, 0, 1, 1303},
    };
    for (const TExpected& c : cases) {
        const auto at = [&](const char* metric) { return samples.at(metric).at(c.group); };
        // A value above 1000000000 is taken as a real Unix time rather than zero or unset.
        EXPECT_GT(at("zurarezi_last_attempt_timestamp_seconds"), 1000000000) << c.group;
        EXPECT_EQ(at("zurarezi_last_success_timestamp_seconds") > 0, c.succeeded) << c.group;
        EXPECT_EQ(at("zurarezi_rows_read_total"), c.rows) << c.group;
        EXPECT_EQ(at("zurarezi_export_failures_total"), c.failures) << c.group;
        EXPECT_EQ(at("zurarezi_last_error_number"), c.error) << c.group;
    }
    // Only the enabled group is scheduled.
    EXPECT_EQ(samples.at("zurarezi_next_export_timestamp_seconds").size(), 1u);
    EXPECT_GT(samples.at("zurarezi_next_export_timestamp_seconds").at("Good"), 1000000000);

    // The counters go on from the record kept beside the settings file.
    TAppCore next;
    ASSERT_TRUE(next.LoadSettings(settings_));
    next.ConnectAtStartUp();
    next.Scheduler().ExportNow({"Good", "Broken"});
    const auto after = Samples(MetricsText(next.Table(), next.Scheduler(),
                                           [&next](auto& name) { return next.Activity(name); }));
    EXPECT_EQ(after.at("zurarezi_rows_read_total").at("Good"), 5);
    EXPECT_EQ(after.at("zurarezi_export_failures_total").at("Broken"), 2);
}

// groups --json, read by a JSON parser, gives each group with the record that
// the export above left beside the settings file.
TEST_F(MonitoringTest, GroupsJsonCarriesTheRecordOfTheExports) {
    // Runs the command-line program as a child process, so the listing comes only from the
    // settings file and the record beside it.
    const ProcessResult listed =
        RunProcess({ZURAREZI_CLI, "groups", "--json", "--settings", settings_});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(listed.output), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << listed.output;
    EXPECT_EQ(document.object()["settingsFile"].toString().toStdString(), settings_);
    std::map<std::string, QJsonObject> groups;
    // Groups are keyed by name, so a repeated name would collapse into one entry; the size check
    // below guards against that.
    for (const QJsonValue group : document.object()["groups"].toArray())
        groups[group.toObject()["name"].toString().toStdString()] = group.toObject();
    ASSERT_EQ(groups.size(), 3u) << listed.output;

    const QJsonObject& good = groups["Good"];
    EXPECT_EQ(good["format"].toString(), "ASCII");
    EXPECT_TRUE(good["enabled"].toBool());
    EXPECT_EQ(good["rowsRead"].toInteger(), 4);
    EXPECT_TRUE(good["dataExported"].toBool());
    EXPECT_EQ(good["start"].toString(), "01/05/2004 13:00:00");
    // The only attempt succeeded, so the success time and the attempt time are the same.
    EXPECT_EQ(good["lastSuccess"].toString(), good["lastAttempt"].toString());
    EXPECT_GT(good["lastSuccessUnix"].toInteger(), 1000000000);
    EXPECT_GT(good["nextExportUnix"].toInteger(), 1000000000);
    EXPECT_EQ(good["lastError"].toString(), "");

    const QJsonObject& empty = groups["Empty"];
    EXPECT_FALSE(empty["enabled"].toBool());
    EXPECT_FALSE(empty["dataExported"].toBool());
    // Qt holds every JSON number as a double. A no-data run still counts as a success, so this
    // field is a number and not null.
    EXPECT_TRUE(empty["lastSuccessUnix"].isDouble());

    const QJsonObject& broken = groups["Broken"];
    // Broken has never succeeded, so both success fields are JSON null rather than 0 or an empty
    // string.
    EXPECT_TRUE(broken["lastSuccess"].isNull());
    EXPECT_TRUE(broken["lastSuccessUnix"].isNull());
    EXPECT_EQ(broken["failures"].toInteger(), 1);
    EXPECT_EQ(broken["lastErrorNumber"].toInteger(), 1303);
    EXPECT_TRUE(broken["lastError"].toString().startsWith("Error 1303")) << listed.output;
}

// The lines of a text file.
size_t LineCount(const std::string& path) {
    // Counts '\n' characters, so a last line without a newline is not counted. Each "\r\n" line of
    // the output counts once.
    const std::string text = ReadFileText(path);
    size_t lines = 0;
    for (const char c : text)
        lines += c == '\n' ? 1 : 0;
    return lines;
}

// Lagging sensors that an export left in the record beside the settings file
// are named in the groups listing's note, in groups --json and, one sample
// each, in the metrics, their label values escaped.
TEST_F(MonitoringTest, LaggingSensorsAreListedAndMeasured) {
    // Adds a run with two lagging sensors straight into the record, without an export. The second
    // sensor's site and sensor names hold a quote and a backslash, and its reading time of 0
    // should show as null.
    const std::string file = ActivityFileOf(settings_);
    TGroupActivity good = ReadActivityFile(file)["Good"];
    TExportResult result;
    result.RowsRead = 2;
    result.DataExported = true;
    result.Lags = {{"A", "Rain", At(2004, 1, 5, 12, 0, 0), 3600}, {"B \"x\"", "Flow\\", 0, 600}};
    const TimeValue at = At(2004, 1, 5, 15, 0, 0);
    ASSERT_TRUE(AddGroupActivity(file, "Good", good, good.Record(result, "Good", at, 0, 0)).Ok());

    const ProcessResult listed = RunProcess({ZURAREZI_CLI, "groups", "--settings", settings_});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    // The plain listing shows the names exactly as stored, without escaping.
    EXPECT_TRUE(Contains(listed.output, "  A.Rain lags 3600 s; B \"x\".Flow\\ lags 600 s\n"))
        << listed.output;

    const ProcessResult json =
        RunProcess({ZURAREZI_CLI, "groups", "--json", "--settings", settings_});
    ASSERT_EQ(json.exitCode, 0) << json.output;
    std::map<std::string, QJsonObject> groups;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json.output));
    for (const QJsonValue group : document.object()["groups"].toArray())
        groups[group.toObject()["name"].toString().toStdString()] = group.toObject();
    const QJsonArray lags = groups["Good"]["lags"].toArray();
    ASSERT_EQ(lags.size(), 2) << json.output;
    EXPECT_EQ(lags[0].toObject()["site"].toString(), "A");
    EXPECT_EQ(lags[0].toObject()["last_reading"].toString(), "01/05/2004 12:00:00");
    EXPECT_EQ(lags[1].toObject()["sensor"].toString(), "Flow\\");
    EXPECT_TRUE(lags[1].toObject()["last_reading"].isNull());
    EXPECT_EQ(lags[1].toObject()["lag_seconds"].toInteger(), 600);
    EXPECT_TRUE(groups["Broken"]["lags"].toArray().isEmpty()) << json.output;

    TAppCore next;
    ASSERT_TRUE(next.LoadSettings(settings_));
    const std::string metrics = MetricsText(next.Table(), next.Scheduler(),
                                            [&next](auto& name) { return next.Activity(name); });
    EXPECT_TRUE(Contains(metrics, "# TYPE zurarezi_sensor_lag_seconds gauge\n")) << metrics;
    EXPECT_TRUE(Contains(metrics, "\nzurarezi_sensor_lag_seconds{group=\"Good\",site=\"A\","
                                  "sensor=\"Rain\"} 3600\n"))
        << metrics;
    // Inside a metrics label value, a quote is written as \" and a backslash as \\.
    EXPECT_TRUE(Contains(metrics, "\nzurarezi_sensor_lag_seconds{group=\"Good\",site=\"B "
                                  "\\\"x\\\"\",sensor=\"Flow\\\\\"} 600\n"))
        << metrics;
    // Each search text starts with a newline, so it matches only sample lines and not the "# TYPE"
    // line.
    size_t samples = 0;
    for (size_t pos = metrics.find("\nzurarezi_sensor_lag_seconds{"); pos != std::string::npos;
         pos = metrics.find("\nzurarezi_sensor_lag_seconds{", pos + 1))
        ++samples;
    EXPECT_EQ(samples, 2u) << metrics;
}

// Two programs that loaded the record before either exported each add their
// runs to the counters in the file, and the second one's metrics show the
// sums: the fixture's export, then the 13:00 row and a failure by each.
TEST_F(MonitoringTest, TwoCoresAddTheirRunsToTheCountersOfTheFile) {
    // Both cores load the same record before either one exports. Each therefore adds its run to
    // the counters in the file rather than overwriting the other's.
    TAppCore first;
    TAppCore second;
    for (TAppCore* core : {&first, &second}) {
        ASSERT_TRUE(core->LoadSettings(settings_));
        core->ConnectAtStartUp();
    }
    for (TAppCore* core : {&first, &second})
        core->Scheduler().ExportNow({"Good", "Broken"});
    const auto samples =
        Samples(MetricsText(second.Table(), second.Scheduler(),
                            [&second](auto& name) { return second.Activity(name); }));
    // 4 rows from the fixture plus the 13:00 row once by each core gives 6; one failure from the
    // fixture plus one per core gives 3.
    EXPECT_EQ(samples.at("zurarezi_rows_read_total").at("Good"), 6);
    EXPECT_EQ(samples.at("zurarezi_export_failures_total").at("Broken"), 3);
    const TGroupActivity good = ReadActivityFile(ActivityFileOf(settings_))["Good"];
    EXPECT_EQ(good.RowsReadTotal, 6);
    // Ties the counter to the output file: every row read was written there as exactly one line.
    EXPECT_EQ(good.RowsReadTotal, static_cast<int64_t>(LineCount(folder_.File("good.txt"))));
    EXPECT_EQ(ReadActivityFile(ActivityFileOf(settings_))["Broken"].Failures, 3);
}

// Two zurarezi-cli export programs start on one settings file while a third
// holds it, so that both have read the record before either exports: the
// counters in the file end at the sum of everything each program did.
TEST_F(MonitoringTest, TwoExportProgramsAddTheirRunsToTheCounters) {
    // An exclusive flock on the settings file's lock file makes both programs wait, so each has
    // read the record before either exports.
    const int holder = ::open((settings_ + ".lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    const std::string waiting =
        "    Waiting for another program to finish with \"" + settings_ + "\"..\n";
    const std::string outputs[] = {folder_.File("first.log"), folder_.File("second.log")};
    std::vector<pid_t> pids;
    for (const std::string& output : outputs) {
        pids.push_back(
            StartProcess({ZURAREZI_CLI, "export", "--settings", settings_, "Good", "Broken"},
                         {.output = output, .endWithParent = true}));
    }
    // Polls every 10 ms, for up to 3000 tries (30 s), until both logs show the waiting message.
    // Closing the descriptor then releases the lock.
    for (int i = 0; i < 3000 && !(Contains(ReadFileText(outputs[0]), waiting) &&
                                  Contains(ReadFileText(outputs[1]), waiting));
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::close(holder);
    // Each program exits with 1 because Broken fails in each run.
    for (size_t i = 0; i < pids.size(); ++i) {
        // Broken fails in each.
        EXPECT_EQ(WaitProcess(pids[i], 60), 1) << ReadFileText(outputs[i]);
        EXPECT_TRUE(Contains(ReadFileText(outputs[i]), waiting)) << ReadFileText(outputs[i]);
    }
    const std::map<std::string, TGroupActivity> record =
        ReadActivityFile(ActivityFileOf(settings_));
    // Every row read was written once as a record of the one sensor: four by
    // the fixture's export, then the 13:00 row again by each program.
    EXPECT_EQ(LineCount(folder_.File("good.txt")), 6u);
    EXPECT_EQ(record.at("Good").RowsReadTotal,
              static_cast<int64_t>(LineCount(folder_.File("good.txt"))));
    EXPECT_EQ(record.at("Broken").Failures, 3);
}

} // namespace
