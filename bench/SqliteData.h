#pragma once

#include "bench/BenchSupport.h"
#include "engine/Expdata.h"
#include "support/Format.h"
#include "support/TimeValue.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

// The readings the benchmarks export, in a SQLite database made for them,
// and the engine's data queries of them as the sqlite3 command line runs them.
namespace bench {

constexpr int Step = 60;
// The readings of sensor s leave a slot empty after every 99, at a place of
// their own, so that the merge form meets sensors without a value at a time
// and the interval form fills missing records.
constexpr int GapEvery = 99;
constexpr int GapShift = 9;
const TimeValue First = EncodeTimeValue(2024, 1, 1, 0, 0, 0);
const TimeValue Start = First - Step;

// The time as SQLite keeps TIME_TAG.
inline std::string SqliteTime(TimeValue t) {
    int32_t year, month, day, hour, minute, second;
    DecodeTimeValue(t, year, month, day, hour, minute, second);
    return FormatText("%04w-%02w-%02w %02w:%02w:%02w", {year, month, day, hour, minute, second});
}

inline std::string SiteName(int site) {
    return FormatText("SITE%02w", {site});
}

// A SQLite data source with sensors x readings rows of NV_DATA1, named dsn in
// folder's odbc.ini.
inline void MakeDatabase(const std::filesystem::path& folder, const std::string& dsn, int sensors,
                         int readings) {
    const std::string script = std::string(ZURAREZI_SOURCE_DIR) + "/scripts/make-demo-db";
    Run(script + " --dsn " + dsn + " " + folder.string() + " --sites " + std::to_string(sensors) +
        " --sensors 1 --count 0 --clean --no-ppdata > /dev/null");
    const std::string sql =
        "BEGIN;\n"
        "WITH RECURSIVE k(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j < " +
        std::to_string(readings - 1) +
        "),\n"
        "s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < " +
        std::to_string(sensors) +
        ")\n"
        "INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE)\n"
        "SELECT printf('SITE%02d', x), 'STAGE', datetime('" +
        SqliteTime(First) + "', '+' || ((j + (j + x * " + std::to_string(GapShift) + ") / " +
        std::to_string(GapEvery) + ") * " + std::to_string(Step) +
        ") || ' seconds'),\n"
        "       2.0 + ((j * 7 + x * 13) % 1000) / 1000.0\n"
        "FROM s, k;\n"
        "COMMIT;\n";
    const std::string file = (folder / "data.sql").string();
    std::ofstream(file) << sql;
    Run("sqlite3 -bail " + (folder / "nerovale.db").string() + " < " + file);
}

// A text as an SQL literal.
inline std::string Quoted(const std::string& text) {
    return FormatText("'%p'", {text});
}

// The engine's data query of every sensor with its parameters written in.
inline std::string DumpSql(int sensors, TimeValue stop) {
    std::string all;
    for (int site = 1; site <= sensors; ++site) {
        std::string sql = TDataQueries::BuildDataSql(false, 0, "NV_DATA1");
        const std::pair<std::string, std::string> values[] = {
            {":SiteID", Quoted(SiteName(site))},
            {":Sensor", Quoted("STAGE")},
            {":StartTime", Quoted(SqliteTime(Start))},
            {":StopTime", Quoted(SqliteTime(stop))}};
        for (const auto& [name, value] : values)
            sql.replace(sql.find(name), name.size(), value);
        all.append(sql).append(";");
    }
    return all;
}

// The end of the window that holds every reading, the gaps included.
inline TimeValue StopOf(int sensors, int readings) {
    const int lastSlot = (readings - 1) + (readings - 1 + sensors * GapShift) / GapEvery;
    return First + TimeValue{lastSlot + 1} * Step;
}

} // namespace bench
