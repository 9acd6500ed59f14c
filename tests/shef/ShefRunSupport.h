#pragma once

#include "engine/Expdata.h"
#include "engine/ExportFailure.h"
#include "engine/StatusSink.h"
#include "odbc/OdbcConnection.h"
#include "shef/ShefExport.h"
#include "support/TimeValue.h"
#include "tests/dbfixture/DbFixture.h"
#include "tests/dbfixture/Process.h"
#include "tests/odbc/OdbcTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

// Collects the posted messages at a chosen detail level.
class TMessageList : public TStatusSink {
  public:
    explicit TMessageList(TDetailLevel level) : level_(level) {}
    TDetailLevel DetailLevel() const override { return level_; }
    void PostStatus(const std::string& text) override { Messages.push_back(text); }

    std::vector<std::string> Messages;

  private:
    TDetailLevel level_;
};

// Lines as an output file holds them, each ended by CR LF.
inline std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

inline std::string Repeat(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// The sites and sensors of the SHEF tests. Abcd's SHEF_ID is in lower case
// and it has no time zone of its own; Pine has no SHEF_ID, the zone PST, and
// its Stage neither a SHEF_PE_CODE nor two decimals. Abcd's Temp has no
// number of decimals.
inline const char* const ShefCatalogue = R"(
INSERT INTO NV_SITES (STATION_ID, SHEF_ID, TZONE_CODE) VALUES
('Abcd', 'abcd1', NULL),
('Pine', NULL, 'PST');
INSERT INTO NV_SITESENSORS (STE_STATION_ID, SENSORNAME, SHEF_PE_CODE, RIGHT_DIGIT) VALUES
('Abcd', 'Stage', 'HG', '2'),
('Abcd', 'Rain', 'PC', '2'),
('Abcd', 'Temp', 'TA', NULL),
('Pine', 'Stage', NULL, '1');
)";

// rows: the values of an INSERT into NV_DATA1 (site, sensor, TIME_TAG, value).
inline std::string DataRows(const std::string& rows) {
    if (rows.empty())
        return {};
    return "INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE) VALUES\n" + rows +
           ";\n";
}

// What RunShefExport hands back, and what it left behind.
struct TShefOutcome {
    bool result = false;
    std::string outputName;
    bool dataExported = false;
    bool fileOpened = false;
    std::string start;
    TShefRec options;
    std::vector<std::string> messages;
    std::vector<std::string> queryLog;
    TFiles files;
    // The status line of a run that failed as a whole, for a group named "G".
    std::string failure;
};

// A SHEF group over NV_DATA1, all data, start excluded and stop included,
// written to out.shef.
inline TIniRecord ShefGroup(const std::string& start, const std::string& stop, int32_t interval) {
    TIniRecord record;
    record.Format = "SHEF";
    record.DataTable = "NV_DATA1";
    record.AllData = true;
    record.TimeBoundary = 1;
    record.Start = start;
    record.Stop = stop;
    record.DataInterval = interval;
    record.OutputFile = "out.shef";
    return record;
}

// The options as a settings file with only "SHEFFormat" gives them.
inline TShefRec ShefOptions(const std::string& format) {
    TShefRec options;
    options.SHEFFormat = format;
    options.RightDigits = 2;
    options.TimeZone = "Z";
    return options;
}

// The test database with the catalogue and the rows, and optionally a
// secondary SQLite database, connected the way the application connects them.
class TShefDatabase : public TPrimaryAndSecondary {
  public:
    TShefDatabase(Backend backend, const std::string& rows)
        : TPrimaryAndSecondary(backend, ShefCatalogue + DataRows(rows)) {}

    // Puts the group at index 0 of the engine's store, with its output file
    // in folder. The group's TotalSites is the
    // highest site number of the list.
    void Prepare(TExpdata& engine, TIniRecord record, const TShefRec& options,
                 const TSiteList& sites, const std::string& folder) {
        for (const TSiteRec& entry : sites)
            record.TotalSites = std::max(record.TotalSites, entry.SiteNumber);
        record.OutputFile = folder + "/" + record.OutputFile;
        engine.GroupStore().PutGroup(record, 0);
        engine.GroupStore().PutSiteList(std::make_shared<TSiteList>(sites), 0);
        engine.GroupStore().PutShefOptions(options, 0);
    }

    // The databases the runs read.
    TRunDatabases Databases() {
        return {PrimaryConnection(), SecondaryConnection(), SecondaryConnected()};
    }

    // Prepares the group and exports it.
    TShefOutcome Run(const TIniRecord& record, const TShefRec& options, const TSiteList& sites,
                     const std::string& folder, TDetailLevel level = TDetailLevel::Medium) {
        TExpdata engine;
        TMessageList sink(level);
        engine.Report().SetStatusSink(&sink);
        Prepare(engine, record, options, sites, folder);
        TShefExport shef(engine);
        const TExportResult result = shef.RunShefExport(0, Databases());
        TShefOutcome outcome;
        outcome.result = result.Ran;
        outcome.outputName = result.OutputName;
        outcome.dataExported = result.DataExported;
        outcome.fileOpened = result.FileOpened;
        if (result.Failure)
            outcome.failure = result.Failure->StatusLine("G");
        outcome.start = engine.GroupStore().GetGroup(0).Start;
        outcome.options = engine.GroupStore().GetShefOptions(0);
        outcome.messages = sink.Messages;
        outcome.queryLog = engine.Queries().QueryLog();
        outcome.files = FilesIn(folder);
        return outcome;
    }
};

// One export of a group and the files and start it leaves. group fills in
// the group made by ShefGroup and its options; before are files that exist
// before the run.
struct TShefCase {
    std::string name;
    TSiteList sites;
    std::string rows;
    std::function<void(TIniRecord&, TShefRec&)> group;
    TFiles before;
    TFiles expected;
    std::string start;
};

// Runs the case on a database of the given kind and compares every output
// file, byte for byte, and the group's start afterwards.
inline void ExpectCase(Backend backend, const TShefCase& c, const std::string& format) {
    TShefDatabase database(backend, c.rows);
    TIniRecord record = ShefGroup("", "", 0);
    TShefRec options = ShefOptions(format);
    c.group(record, options);
    const TempFolder folder;
    for (const auto& [name, content] : c.before)
        WriteFileText(folder.File(name), content);
    const TShefOutcome outcome = database.Run(record, options, c.sites, folder.Path());
    EXPECT_TRUE(outcome.result);
    EXPECT_TRUE(outcome.dataExported);
    EXPECT_TRUE(outcome.fileOpened);
    EXPECT_EQ(outcome.files, c.expected);
    EXPECT_EQ(outcome.start, c.start);
}

using TShefCaseParam = std::tuple<Backend, TShefCase>;

inline std::string ShefCaseName(const ::testing::TestParamInfo<TShefCaseParam>& info) {
    return std::string(std::get<0>(info.param) == Backend::Sqlite ? "SQLite" : "PostgreSQL") + "_" +
           std::get<1>(info.param).name;
}

// Test names and failure reports show a case by its name.
inline void PrintTo(const TShefCase& c, std::ostream* out) {
    *out << c.name;
}
