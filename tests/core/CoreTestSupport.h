#pragma once

#include "app/core/CoreObserver.h"
#include "app/core/Password.h"
#include "support/TimeValue.h"
#include "tests/dbfixture/DbFixture.h"
#include "tests/dbfixture/Process.h"
#include "tests/testkit/TextChecks.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Site A with Stage (2 decimals) and Rain (1 decimal), site B with Flow
// (2 decimals); hourly readings on 5 January 2004 from 10:00 to 14:00.
inline const char* const CoreRows = R"(
INSERT INTO NV_SITES (STATION_ID, SHEF_ID, TZONE_CODE, BASIN) VALUES ('A', 'NVA', 'MST', 'Upper Vale'), ('B', NULL, NULL, 'Nero');
INSERT INTO NV_SITESENSORS (STE_STATION_ID, SENSORNAME, SHEF_PE_CODE, RIGHT_DIGIT, MIKE11_LABEL_1, MIKE11_LABEL_2) VALUES
('A', 'Stage', 'HG', '2', 'Water Level', 'm'),
('A', 'Rain', 'PC', '1', 'Rainfall', 'mm'),
('B', 'Flow', 'QR', '2', 'Discharge', 'm3/s');
INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE) VALUES
('A', 'Stage', '2004-01-05 10:00:00', 1.2),
('A', 'Stage', '2004-01-05 11:00:00', 1.3),
('A', 'Stage', '2004-01-05 12:00:00', 1.4),
('A', 'Stage', '2004-01-05 13:00:00', 1.5),
('A', 'Stage', '2004-01-05 14:00:00', 1.6),
('A', 'Rain', '2004-01-05 10:00:00', 0),
('A', 'Rain', '2004-01-05 11:00:00', 2.5),
('A', 'Rain', '2004-01-05 12:00:00', 1),
('A', 'Rain', '2004-01-05 13:00:00', 0.5),
('B', 'Flow', '2004-01-05 10:00:00', 5.1),
('B', 'Flow', '2004-01-05 11:00:00', 5.25),
('B', 'Flow', '2004-01-05 13:00:00', 4.2);
)";

using TKeys = std::vector<std::pair<std::string, std::string>>;

// One section of a settings file as the program writes it: CR LF line ends
// and an empty line after the keys.
inline std::string SectionText(const std::string& name, const TKeys& keys) {
    std::string text = "[" + name + "]\r\n";
    for (const auto& [key, value] : keys)
        text += key + "=" + value + "\r\n";
    return text + "\r\n";
}

// A group exporting from 10:00 to 14:00 on the fixture's day into output,
// disabled and without a header unless extra says otherwise.
inline TKeys GroupKeys(const std::string& format, const std::string& output,
                       const std::vector<std::string>& sites, const TKeys& extra = {}) {
    TKeys keys = {{"Format", format},
                  {"Start", "01/05/2004 10:00:00"},
                  {"Stop", "01/05/2004 14:00:00"},
                  {"OutputFile", output},
                  {"OutputHeader", "NO"}};
    std::string poll;
    for (size_t i = 0; i < sites.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        poll += (i > 0 ? "," : "") + number;
        keys.emplace_back("POLL" + number, sites[i]);
    }
    keys.emplace_back("TotalSites", std::to_string(sites.size()));
    keys.emplace_back("POLL", poll);
    for (const auto& [key, value] : extra) {
        bool replaced = false;
        for (auto& [existing, old] : keys) {
            if (existing == key) {
                old = value;
                replaced = true;
            }
        }
        if (!replaced)
            keys.emplace_back(key, value);
    }
    return keys;
}

// The Export section and the group sections, in this order.
inline std::string GroupsText(const std::vector<std::pair<std::string, TKeys>>& groups) {
    std::string names;
    for (const auto& [name, keys] : groups)
        names += (names.empty() ? "" : ",") + name;
    std::string text = SectionText(
        "Export", {{"TotalPollGroups", std::to_string(groups.size())}, {"PollGroups", names}});
    for (const auto& [name, keys] : groups)
        text += SectionText("Pollgroup:" + name, keys);
    return text;
}

// The database sections naming a test data source as the primary database.
inline std::string DatabaseText(TestDataSource& source, bool useSecond = false,
                                const std::string& secondAlias = {}) {
    return SectionText("Primary Database Settings",
                       {{"ODBC Data Source", source.DsnName()},
                        {"ODBC Username", source.Database().UserName()},
                        {"ODBC Password", EncodePassword(source.Database().Password())}}) +
           SectionText("Secondary Database Settings",
                       {{"ODBC Data Source", secondAlias},
                        {"ODBC Username", ""},
                        {"ODBC Password", ""},
                        {"Use Second DB", useSecond ? "YES" : "NO"}});
}

// The settings file text with every "Start=" line of the named group
// sections set to a new value, the rest left as it is.
inline std::string WithStarts(std::string text, const std::map<std::string, std::string>& starts) {
    for (const auto& [group, start] : starts) {
        const size_t section = text.find("[Pollgroup:" + group + "]\r\n");
        const size_t key = text.find("\r\nStart=", section);
        const size_t end = text.find("\r\n", key + 2);
        text.replace(key + 2, end - key - 2, "Start=" + start);
    }
    return text;
}

inline TimeValue At(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                    int32_t second) {
    return EncodeTimeValue(year, month, day, hour, minute, second);
}

// Keeps what the core tells a window.
class TRecordingObserver : public TCoreObserver {
  public:
    std::vector<std::string> posted;
    std::vector<std::string> failures;
    int scheduleChanges = 0;
    int databaseChanges = 0;
    int minimised = 0;
    int captions = 0;
    std::function<void()> onSchedule;
    std::function<void()> onExporting;

    void StatusPosted(const std::string& logLine) override {
        // The stamp ("01/05/2004 10:00:00") and four blanks come first.
        posted.push_back(logLine.substr(23));
    }
    void LogWriteFailed(const std::string& line) override { failures.push_back(line); }
    void ScheduleChanged() override {
        ++scheduleChanges;
        if (onSchedule)
            onSchedule();
    }
    void DatabasesChanged() override { ++databaseChanges; }
    void ExportingChanged() override {
        if (onExporting)
            onExporting();
    }
    void MinimiseRequested() override { ++minimised; }
    void CaptionChanged() override { ++captions; }
};

// The names of the files in a folder.
inline std::vector<std::string> FileNamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
