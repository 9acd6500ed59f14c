/*
 * Times reading one sensor's readings from SQLite through the engine's OpenDataQuery and
 * TOdbcQuery, with and without formatting each row, beside the sqlite3 command line writing a
 * fixed SELECT to a file. main builds the database with the demo script, points ODBC at its
 * folder, and stores a group at index 0 whose Start and Stop bracket the data. It then runs all
 * three reads Runs times each, keeping the least time of each. Row counts from the layer, the
 * command line and the generation must all agree.
 */
#include "bench/BenchSupport.h"
#include "engine/Expdata.h"
#include "odbc/OdbcConnection.h"
#include "odbc/OdbcQuery.h"
#include "support/Format.h"
#include "support/TimeValue.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

// Reads one sensor's 1,000,000 readings from SQLite through the engine's data
// query and compares the time with the sqlite3 command line writing the same
// SELECT into a file.
namespace {

using namespace bench;

constexpr const char* Dsn = "NVBENCH";
// Each figure is the best of nine runs.
constexpr int Runs = 9;
// The literal window matches the group's Start and Stop, so both sides read the same rows.
constexpr const char* CliSql =
    "SELECT TIME_TAG, ED_VALUE FROM NV_DATA1 WHERE STATION_ID = 'SITE01' AND SENSORNAME = "
    "'STAGE' AND TIME_TAG >= '2024-01-01 00:00:00' AND TIME_TAG < '2030-01-01 00:00:00' "
    "ORDER BY TIME_TAG ASC";

// Opens the engine's data query and walks it; with format, prints each row's
// time and value as the export does ("%j" and fixed point with the sensor's
// decimals).
int64_t WalkLayer(TExpdata& engine, TOdbcConnection& connection, bool format, int64_t& checksum) {
    // The query opens from group 0's Start; if it cannot open, the program exits with 1.
    TOdbcQuery query;
    if (!engine.OpenDataQuery(query, &connection, "SITE01", 0,
                              engine.GroupStore().GetGroup(0).Start, "STAGE")) {
        std::fprintf(stderr, "the data query did not open\n");
        std::exit(1);
    }
    // Column indexes are looked up once, not per row.
    const int time = query.ColumnIndex("TIME_TAG");
    const int value = query.ColumnIndex("ED_VALUE");
    std::string timeText;
    std::string valueText;
    int64_t rows = 0;
    for (; !query.Eof(); query.Next(), ++rows) {
        const double dateTime = query.DateTimeAt(time);
        const double reading = query.FloatAt(value);
        if (format) {
            timeText.clear();
            valueText.clear();
            FormatAppend(timeText, "%j", {DateTimeToTimeValue(dateTime)});
            // The 2 fills the * as the decimals for the fixed-point value.
            FormatAppend(valueText, "%1.*r", {2, reading});
            // Only text lengths feed the checksum, which is printed, so the formatted texts are
            // used.
            checksum += static_cast<int64_t>(timeText.size() + valueText.size());
        } else {
            checksum += DateTimeToTimeValue(dateTime) + static_cast<int64_t>(reading);
        }
    }
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    // The count of generated readings; std::atol yields 0 for text that is not a number.
    const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("zurarezi-odbc-bench-" + std::to_string(getpid()));
    const std::string script = std::string(ZURAREZI_SOURCE_DIR) + "/scripts/make-demo-db";

    auto start = Clock::now();
    Run(script + " --dsn " + Dsn + " " + folder.string() +
        " --sites 1 --sensors 1 --interval 60 --clean --no-ppdata --count " +
        std::to_string(count) + " > /dev/null");
    std::printf("generated %ld rows of one sensor into SQLite in %.1f s\n", count, Seconds(start));
    setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
    setenv("ODBCSYSINI", folder.c_str(), 1);

    TOdbcConnection connection;
    connection.SetDatabaseName(Dsn);
    connection.Open();

    TExpdata engine;
    TIniRecord group;
    group.DataTable = "NV_DATA1";
    // AllData is set on the group together with the Start and Stop below.
    group.AllData = true;
    group.Start = "01/01/2024 00:00:00";
    group.Stop = "01/01/2030 00:00:00";
    engine.GroupStore().PutGroup(group, 0);

    double layerBest = 1e9;
    double formatBest = 1e9;
    double cliBest = 1e9;
    int64_t layerRows = 0;
    int64_t cliRows = 0;
    int64_t checksum = 0;
    const std::string out = (folder / "cli.out").string();
    for (int run = 0; run < Runs; ++run) {
        start = Clock::now();
        // layerRows comes from the plain walk; checksum keeps adding across both walks and all
        // runs.
        layerRows = WalkLayer(engine, connection, false, checksum);
        layerBest = std::min(layerBest, Seconds(start));

        start = Clock::now();
        WalkLayer(engine, connection, true, checksum);
        formatBest = std::min(formatBest, Seconds(start));

        start = Clock::now();
        Run("sqlite3 " + (folder / "nerovale.db").string() + " \"" + CliSql + "\" > " + out);
        cliBest = std::min(cliBest, Seconds(start));
    }
    // Only the last run's output file is left to count.
    cliRows = CountLines(out);
    connection.Close();
    std::filesystem::remove_all(folder);

    std::printf("best of %d runs, %lld rows (checksum %lld)\n", Runs,
                static_cast<long long>(layerRows), static_cast<long long>(checksum));
    std::printf(
        "data query, read TIME_TAG and value:   %.3f s  %.2f million rows/s  %.2f x sqlite3\n",
        layerBest, layerRows / layerBest / 1e6, layerBest / cliBest);
    std::printf(
        "data query, and format %%j and %%1.*r:  %.3f s  %.2f million rows/s  %.2f x sqlite3\n",
        formatBest, layerRows / formatBest / 1e6, formatBest / cliBest);
    std::printf("sqlite3 command line into a file:     %.3f s  %.2f million rows/s\n", cliBest,
                cliRows / cliBest / 1e6);
    // The layer, the command line and the generated count must all match, or the exit is 1.
    if (layerRows != cliRows || layerRows != count) {
        std::printf("row counts differ: layer %lld, sqlite3 %lld, generated %ld\n",
                    static_cast<long long>(layerRows), static_cast<long long>(cliRows), count);
        return 1;
    }
    return 0;
}
