// The site catalogue query of the poll group editor.
#include "engine/DataQueries.h"

#include "odbc/OdbcQuery.h"
#include "support/TextOps.h"

#include <exception>
#include <utility>

namespace {

constexpr const char* SiteColumns =
    "NV_SITES.REPORTING_TIME, NV_SITES.REPORTING_INTERVAL, NV_SITES.BASIN, NV_SITES.DISTRICT, "
    "NV_SITES.CITY, NV_SITES.CountRY, NV_SITES.STATE, NV_SITES.CountY, NV_SITES.PRIMARY_CHANNEL, "
    "NV_SITES.RANDOM_CHANNEL";

// The pairs of post-processed data with the attributes of their sites. The
// historic form of this query selected STATION_ID alone (so no sensor could
// be read) and put " AND " without a WHERE before the filter lines. The
// distinct pairs keep the table's name so that a filter line may name
// NV_PPDATA1.DATA_LABEL.
std::string PostProcessedSql() {
    std::string sql = "SELECT DISTINCT NV_SITES.STATION_ID, NV_PPDATA1.DATA_LABEL AS SENSORNAME, ";
    sql += SiteColumns;
    sql += " FROM NV_SITES, (SELECT DISTINCT STATION_ID, DATA_LABEL FROM NV_PPDATA1) NV_PPDATA1"
           " WHERE (NV_SITES.STATION_ID = NV_PPDATA1.STATION_ID) ";
    return sql;
}

std::string SensorDataSql() {
    std::string sql = "SELECT DISTINCT NV_SITES.STATION_ID, NV_SITESENSORS.SENSORNAME, ";
    sql += SiteColumns;
    sql += " FROM NV_SITES, NV_SITESENSORS WHERE (NV_SITES.STATION_ID = "
           "NV_SITESENSORS.STE_STATION_ID) ";
    return sql;
}

// NULL reads as 0; false for a value that is no whole number.
bool ReadChannel(const TOdbcQuery& query, int index, int32_t& channel) {
    channel = 0;
    return query.IsNullAt(index) || ParseWholeNumber(query.TextAt(index), channel);
}

} // namespace

std::string TDataQueries::BuildSiteCatalogueSql(const std::string& table,
                                                const std::vector<std::string>& filterLines) {
    std::string sql = table == "NV_PPDATA1" ? PostProcessedSql() : SensorDataSql();
    if (filterLines.empty())
        return sql;
    // Bracketed: a filter "A OR B" must not undo the join. The closing
    // bracket stands on a line of its own, out of reach of a "--" comment.
    sql += " AND (";
    for (const std::string& line : filterLines) {
        sql += line;
        sql += "\r\n";
    }
    return sql + ")";
}

std::vector<TSiteSensorRow> TDataQueries::ReadSiteCatalogue(TOdbcConnection* database,
                                                            const std::string& table) {
    TOdbcQuery query(database);
    query.SetForwardOnly(true);
    query.SetSql(BuildSiteCatalogueSql(table, filterLines_));
    // Logged like the data queries, also when it fails, so that the query
    // viewer shows what a surprising filter made of it.
    LogLimitedQuery(query.SqlLines());
    query.Prepare();
    query.Open();
    std::vector<TSiteSensorRow> rows;
    try {
        const int station = query.ColumnIndex("STATION_ID");
        const int sensor = query.ColumnIndex("SENSORNAME");
        const int basin = query.ColumnIndex("BASIN");
        const int district = query.ColumnIndex("DISTRICT");
        const int city = query.ColumnIndex("CITY");
        const int county = query.ColumnIndex("COUNTY");
        const int state = query.ColumnIndex("STATE");
        const int country = query.ColumnIndex("COUNTRY");
        const int primary = query.ColumnIndex("PRIMARY_CHANNEL");
        const int random = query.ColumnIndex("RANDOM_CHANNEL");
        for (; !query.Eof(); query.Next()) {
            TSiteSensorRow row;
            row.StationID = query.TextAt(station);
            row.SensorName = query.TextAt(sensor);
            row.Basin = query.TextAt(basin);
            row.District = query.TextAt(district);
            row.City = query.TextAt(city);
            row.County = query.TextAt(county);
            row.State = query.TextAt(state);
            row.Country = query.TextAt(country);
            if (!ReadChannel(query, primary, row.PrimaryChannel) ||
                !ReadChannel(query, random, row.RandomChannel))
                break;
            rows.push_back(std::move(row));
        }
    } catch (const std::exception&) {
        // The editor offers what could be read; a lost row is not worth a box.
        return rows;
    }
    return rows;
}
