#include "tests/core/CoreTestSupport.h"

#include "app/cli/Metrics.h"
#include "app/core/AppCore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Each metric's samples by group, read from the text as a collector reads it.
std::map<std::string, std::map<std::string, long long>> Samples(const std::string& text) {
    std::map<std::string, std::map<std::string, long long>> samples;
    size_t line = 0;
    for (size_t end; (end = text.find('\n', line)) != std::string::npos; line = end + 1) {
        const std::string sample = text.substr(line, end - line);
        if (sample.starts_with("#"))
            continue;
        const size_t label = sample.find("{group=\"");
        const size_t close = sample.find("\"} ");
        if (label == std::string::npos || close == std::string::npos) {
            ADD_FAILURE() << "not a sample: " << sample;
            continue;
        }
        samples[sample.substr(0, label)][sample.substr(label + 8, close - label - 8)] =
            std::stoll(sample.substr(close + 3));
    }
    return samples;
}

// A group that exports rows, one whose window holds none, and one whose
// output folder is a file, exported once through the core.
class MonitoringTest : public SqliteDsnTest {
  protected:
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
        ASSERT_TRUE(core_.LoadSettings(settings_));
        core_.ConnectAtStartUp();
        core_.Scheduler().ExportNow({"Good", "Empty", "Broken"});
    }

    TempFolder folder_;
    std::string settings_ = folder_.File("ZURarezi.NFG");
    TAppCore core_;
};

TEST_F(MonitoringTest, MetricsAfterASuccessANoDataRunAndAFailure) {
    const auto samples = Samples(MetricsText(core_.Table(), core_.Scheduler(),
                                             [this](auto& name) { return core_.Activity(name); }));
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
    const ProcessResult listed =
        RunProcess({ZURAREZI_CLI, "groups", "--json", "--settings", settings_});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(listed.output), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << listed.output;
    EXPECT_EQ(document.object()["settingsFile"].toString().toStdString(), settings_);
    std::map<std::string, QJsonObject> groups;
    for (const QJsonValue group : document.object()["groups"].toArray())
        groups[group.toObject()["name"].toString().toStdString()] = group.toObject();
    ASSERT_EQ(groups.size(), 3u) << listed.output;

    const QJsonObject& good = groups["Good"];
    EXPECT_EQ(good["format"].toString(), "ASCII");
    EXPECT_TRUE(good["enabled"].toBool());
    EXPECT_EQ(good["rowsRead"].toInteger(), 4);
    EXPECT_TRUE(good["dataExported"].toBool());
    EXPECT_EQ(good["start"].toString(), "01/05/2004 13:00:00");
    EXPECT_EQ(good["lastSuccess"].toString(), good["lastAttempt"].toString());
    EXPECT_GT(good["lastSuccessUnix"].toInteger(), 1000000000);
    EXPECT_GT(good["nextExportUnix"].toInteger(), 1000000000);
    EXPECT_EQ(good["lastError"].toString(), "");

    const QJsonObject& empty = groups["Empty"];
    EXPECT_FALSE(empty["enabled"].toBool());
    EXPECT_FALSE(empty["dataExported"].toBool());
    EXPECT_TRUE(empty["lastSuccessUnix"].isDouble());

    const QJsonObject& broken = groups["Broken"];
    EXPECT_TRUE(broken["lastSuccess"].isNull());
    EXPECT_TRUE(broken["lastSuccessUnix"].isNull());
    EXPECT_EQ(broken["failures"].toInteger(), 1);
    EXPECT_EQ(broken["lastErrorNumber"].toInteger(), 1303);
    EXPECT_TRUE(broken["lastError"].toString().startsWith("Error 1303")) << listed.output;
}

} // namespace
