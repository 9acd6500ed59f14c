/*
 * Runs whole exports through the engine and its ODBC connection against a SQLite database from
 * MakeDatabase, and times them beside sqlite3 -csv running the same data queries. RunSize builds a
 * database and data source for one size and points the ODBC environment at its folder. It times
 * the dump, then for each entry of Kinds stores a group, site list and ASCII options at the kind's
 * index and times RunExport, keeping the best of Runs runs. A CountingSink catches the engine's
 * status texts, so a run fails unless its last text starts with "Data exported to". main compares
 * two sizes kind by kind.
 */
#include "bench/BenchSupport.h"
#include "bench/SqliteData.h"
#include "engine/Expdata.h"
#include "engine/StatusSink.h"
#include "odbc/OdbcConnection.h"
#include "settings/FormatOptions.h"
#include "support/Format.h"
#include "support/TimeValue.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

// Whole export runs through the ODBC layer on SQLite: sensors x readings rows
// (default 10 x 100,000, then 20 x 100,000 to show how the time grows),
// exported by an aligned merge-form group, an aligned interval-form group that
// adds missing records, and a sequential group. Each is set against the
// sqlite3 command line writing the same rows of the same queries into a file.
namespace {

using namespace bench;

// Each reported time is the least of this many runs.
constexpr int Runs = 3;

// Only last is read after a run, to check how the export ended; count just tallies the texts.
class CountingSink : public TStatusSink {
  public:
    TDetailLevel DetailLevel() const override { return TDetailLevel::Low; }
    void PostStatus(const std::string& text) override {
        ++count;
        last = text;
    }
    int count = 0;
    std::string last;
};

// Each field is copied into the group's AlignData, DataInterval and AddMissingRecords in RunSize.
struct TGroupKind {
    const char* name;
    bool aligned;
    int32_t interval;
    bool addMissing;
};

// The position in this array is the group index, the number in the output file name, and the order
// of TSizeResult::exports that main divides.
const TGroupKind Kinds[] = {
    {"aligned, merge form", true, 0, false},
    {"aligned, interval form, missing records", true, Step, true},
    {"sequential", false, 0, false},
};

// dump holds the best sqlite3 seconds, and exports holds one best time per kind, in Kinds order.
struct TSizeResult {
    int64_t rows = 0;
    double dump = 0;
    std::vector<double> exports;
};

// index keeps the folders and data source names of the two sizes apart; index 2 gives
// NVEXPORTBENCH2.
TSizeResult RunSize(int sensors, int readings, int index) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("zurarezi-export-bench-" + std::to_string(getpid()) + "-" + std::to_string(index));
    const std::string dsn = "NVEXPORTBENCH" + std::to_string(index);
    const int64_t rows = static_cast<int64_t>(sensors) * readings;

    auto start = Clock::now();
    MakeDatabase(folder, dsn, sensors, readings);
    std::printf("\n%d sensors x %d readings = %lld rows generated into SQLite in %.1f s\n", sensors,
                readings, static_cast<long long>(rows), Seconds(start));
    // Overwrite is 1, so the second size replaces the first size's paths.
    setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
    setenv("ODBCSYSINI", folder.c_str(), 1);

    TOdbcConnection connection;
    connection.SetDatabaseName(dsn);
    connection.Open();

    // StopOf widens the window by the gap slots, so every generated reading falls inside it.
    const TimeValue stop = StopOf(sensors, readings);
    auto sites = std::make_shared<TSiteList>();
    for (int site = 1; site <= sensors; ++site)
        sites->push_back({site, SiteName(site), "STAGE"});
    const TASCIIRec options = AsciiFileDefaults();

    TSizeResult result;
    result.rows = rows;
    const std::string dumpFile = (folder / "dump.csv").string();
    const std::string dumpCommand = "sqlite3 -csv " + (folder / "nerovale.db").string() + " \"" +
                                    DumpSql(sensors, stop) + "\" > " + dumpFile;
    // Starting at 1e9 lets the first run's time always become the minimum.
    result.dump = 1e9;
    for (int run = 0; run < Runs; ++run) {
        start = Clock::now();
        Run(dumpCommand);
        result.dump = std::min(result.dump, Seconds(start));
    }
    // The dump writes one CSV line per row, so this count must equal rows, checked after cleanup.
    const int64_t dumped = CountLines(dumpFile);

    TExpdata engine;
    CountingSink sink;
    engine.Report().SetStatusSink(&sink);
    for (size_t kind = 0; kind < std::size(Kinds); ++kind) {
        TIniRecord group;
        group.Format = "ASCII";
        group.AlignData = Kinds[kind].aligned;
        group.DataInterval = Kinds[kind].interval;
        group.AddMissingRecords = Kinds[kind].addMissing;
        group.MissingData = "-9999";
        group.DataTable = "NV_DATA1";
        group.Start = FormatText("%j", {Start});
        group.Stop = FormatText("%j", {stop});
        group.OutputFile = (folder / ("export" + std::to_string(kind) + ".txt")).string();
        double best = 1e9;
        for (int run = 0; run < Runs; ++run) {
            // The group, sites and options are stored again before every run, at the same index
            // that RunExport is given.
            engine.GroupStore().PutGroup(group, static_cast<int>(kind));
            engine.GroupStore().PutSiteList(sites, static_cast<int>(kind));
            engine.GroupStore().PutAsciiOptions(options, static_cast<int>(kind), group.Format);
            // A file that exists already would get no header.
            std::filesystem::remove(group.OutputFile);
            start = Clock::now();
            const TExportResult exported =
                engine.RunExport(static_cast<int>(kind), {&connection, nullptr, false});
            best = std::min(best, Seconds(start));
            // A run counts only if it succeeded, exported data, opened its file and ended with the
            // expected status text.
            if (!exported.Succeeded() || !exported.DataExported || !exported.FileOpened ||
                sink.last.rfind("Data exported to", 0) != 0) {
                std::fprintf(stderr, "%s: the export failed: %s\n", Kinds[kind].name,
                             sink.last.c_str());
                std::exit(1);
            }
        }
        result.exports.push_back(best);
        std::printf("%-42s %7.3f s  %5.2f million rows/s  %5.2f x sqlite3  %9lld lines  peak "
                    "%ld MB\n",
                    Kinds[kind].name, best, rows / best / 1e6, best / result.dump,
                    static_cast<long long>(CountLines(group.OutputFile)), PeakMegabytes());
        std::filesystem::remove(group.OutputFile);
    }
    std::printf("%-42s %7.3f s  %5.2f million rows/s  %9lld lines (best of %d runs each)\n",
                "sqlite3 -csv of the same queries", result.dump, dumped / result.dump / 1e6,
                static_cast<long long>(dumped), Runs);
    // The connection is closed and the folder removed before the row check, so a mismatch still
    // leaves nothing behind.
    connection.Close();
    std::filesystem::remove_all(folder);
    if (dumped != rows) {
        std::fprintf(stderr, "sqlite3 dumped %lld rows, %lld were generated\n",
                     static_cast<long long>(dumped), static_cast<long long>(rows));
        std::exit(1);
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    // The second argument is readings; std::atoi yields 0 for text that is not a number.
    const int readings = argc > 2 ? std::atoi(argv[2]) : 100000;
    // With a sensor count given, only that one size runs and nothing is compared.
    if (argc > 1) {
        RunSize(std::atoi(argv[1]), readings, 1);
        return 0;
    }
    const TSizeResult small = RunSize(10, readings, 1);
    const TSizeResult large = RunSize(20, readings, 2);
    std::printf("\n%lld rows against %lld rows:\n", static_cast<long long>(large.rows),
                static_cast<long long>(small.rows));
    // Doubling sensors doubles rows, so a ratio near 2.00 means time grows linearly.
    for (size_t kind = 0; kind < std::size(Kinds); ++kind)
        std::printf("%-42s %5.2f x the time\n", Kinds[kind].name,
                    large.exports[kind] / small.exports[kind]);
    std::printf("%-42s %5.2f x the time\n", "sqlite3 -csv", large.dump / small.dump);
    return 0;
}
