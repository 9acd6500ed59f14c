#include "tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <set>
#include <string>
#include <vector>

namespace {

// text with every from replaced by to; there must be one at least.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    EXPECT_TRUE(Contains(text, from)) << from;
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// The sites and sensors the example's groups name, with readings every 15
// minutes from before yesterday's midnight on, local time, none in the future.
std::string ExampleRows() {
    std::string sql =
        "INSERT INTO NV_SITES (STATION_ID, SHEF_ID, TZONE_CODE, BASIN) VALUES "
        "('RIVERTON', 'RVTN1', 'UTC', 'Nero'), ('MILLBROOK', 'MLBK1', 'UTC', 'Nero'), "
        "('HIGHFIELD', 'HGFD1', 'UTC', 'Vale');\n"
        "INSERT INTO NV_SITESENSORS (STE_STATION_ID, SENSORNAME, SHEF_PE_CODE, RIGHT_DIGIT) "
        "VALUES ('RIVERTON', 'STAGE', 'HG', '2'), ('RIVERTON', 'FLOW', 'QR', '1'), "
        "('MILLBROOK', 'STAGE', 'HG', '2'), ('RIVERTON', 'RAIN', 'PC', '1'), "
        "('HIGHFIELD', 'RAIN', 'PC', '1'), ('HIGHFIELD', 'AIRTEMP', 'TA', '1');\n";
    const std::time_t quarter = 900;
    const std::time_t last = std::time(nullptr) / quarter * quarter - quarter;
    // A clock set back in autumn names an hour twice: each time is kept once.
    std::set<std::string> times;
    for (std::time_t t = last - 50 * 3600; t <= last; t += quarter) {
        std::tm local{};
        localtime_r(&t, &local);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        times.insert(text);
    }
    const char* const sensors[][2] = {{"RIVERTON", "STAGE"},  {"RIVERTON", "FLOW"},
                                      {"MILLBROOK", "STAGE"}, {"RIVERTON", "RAIN"},
                                      {"HIGHFIELD", "RAIN"},  {"HIGHFIELD", "AIRTEMP"}};
    for (const auto& sensor : sensors) {
        std::string values;
        int n = 0;
        for (const std::string& time : times) {
            values += values.empty() ? "" : ", ";
            values += std::string("('") + sensor[0] + "', '" + sensor[1] + "', '" + time + "', " +
                      std::to_string(1 + (n++ % 40) * 0.25) + ")";
        }
        sql += "INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE) VALUES " +
               values + ";\n";
    }
    return sql;
}

// The package's example settings file as an operator installs it: its
// output folder and data source made theirs, nothing else changed.
class ExampleSettingsTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        Source().Database().Execute(ExampleRows());
        const std::string example = ReadFileText(ZURAREZI_EXAMPLE_SETTINGS);
        const size_t databases = example.find("[Primary Database Settings]");
        ASSERT_NE(databases, std::string::npos);
        ASSERT_TRUE(Contains(example.substr(databases), "ODBC Data Source=NEROVALE\n"));
        WriteFileText(settings_, Replaced(example.substr(0, databases), "/var/lib/zurarezi/export/",
                                          output_.Path() + "/") +
                                     DatabaseText(Source()));
        ::chmod(settings_.c_str(), 0600);
    }

    TempFolder folder_;
    TempFolder output_;
    std::string settings_ = folder_.File("ZURarezi.NFG");
};

// Every group of the example, the disabled one too, exports with no error,
// and check finds nothing wrong with it.
TEST_P(ExampleSettingsTest, EveryGroupExportsWithoutAnError) {
    const ProcessResult check =
        RunProcess({ZURAREZI_CLI, "check", "--connect", "--settings", settings_}, {}, 60);
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_TRUE(Contains(check.output, "no problem in 3 poll groups\n")) << check.output;

    const ProcessResult exported = RunProcess(
        {ZURAREZI_CLI, "export", "--settings", settings_, "Levels", "DailyRain", "Bulletin"}, {},
        120);
    EXPECT_EQ(exported.exitCode, 0) << exported.output;
    EXPECT_FALSE(Contains(exported.output, "Error 13")) << exported.output;
    for (const char* group : {"Levels", "DailyRain", "Bulletin"}) {
        EXPECT_TRUE(
            Contains(exported.output, std::string("PollGroup ") + group + ":  Retrieving data..\n"))
            << group << "\n"
            << exported.output;
    }
    for (const char* file : {"/levels_", "/rain.txt\"", "/bulletin.shef\""}) {
        EXPECT_TRUE(Contains(exported.output, "    Data exported to \"" + output_.Path() + file))
            << file << "\n"
            << exported.output;
    }
    bool levels = false;
    for (const auto& [name, bytes] : FilesIn(output_.Path())) {
        levels = levels || (name.starts_with("levels_") && name.ends_with(".csv"));
        EXPECT_FALSE(bytes.empty()) << name;
        // Every reading is there: no missing record stands in for one.
        EXPECT_FALSE(Contains(bytes, "-9999")) << name << "\n" << bytes;
    }
    EXPECT_TRUE(levels) << exported.output;
    EXPECT_TRUE(FilesIn(output_.Path()).contains("bulletin.shef")) << exported.output;
}

INSTANTIATE_TEST_SUITE_P(Databases, ExampleSettingsTest, AllBackends(), BackendName);

} // namespace
