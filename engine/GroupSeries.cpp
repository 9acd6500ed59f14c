#include "engine/GroupSeries.h"

#include "engine/DataQueries.h"
#include "odbc/DatabaseError.h"
#include "odbc/OdbcQuery.h"
#include "support/Format.h"

#include <limits>
#include <optional>

namespace {

double BoundTime(TimeValue t) {
    return TDataQueries::QueryDateTime(FormatText("%j", {t}));
}

void ReadSiteSensor(TOdbcQuery& query, const std::string& table, TSiteSensorSeries& series) {
    const int timeColumn = query.ColumnIndex("TIME_TAG");
    const int valueColumn = query.ColumnIndex(table == "NV_PPDATA1" ? "PP_VALUE" : "ED_VALUE");
    constexpr double gap = std::numeric_limits<double>::quiet_NaN();
    for (; !query.Eof(); query.Next()) {
        if (query.IsNullAt(timeColumn))
            continue;
        const std::optional<double> tag = query.TryDateTimeAt(timeColumn);
        if (!tag)
            continue;
        // The export writes a NULL value as 0; on a chart it is a missing reading.
        const std::optional<double> value =
            query.IsNullAt(valueColumn) ? std::nullopt : query.TryFloatAt(valueColumn);
        series.Points.push_back({DateTimeToTimeValue(*tag), value.value_or(gap)});
    }
}

} // namespace

std::vector<TSiteSensorSeries> ReadGroupSeries(const TGroupStore& store, int groupIndex,
                                               TOdbcConnection* database, TimeValue start,
                                               TimeValue stop) {
    const TIniRecord record = store.GetGroup(groupIndex);
    const TSiteListPtr sites = store.GetSiteList(groupIndex);
    std::vector<TSiteSensorSeries> result;
    if (!sites)
        return result;
    const double from = BoundTime(start);
    const double to = BoundTime(stop);
    TOdbcQuery query(database);
    query.SetForwardOnly(true);
    query.AddSql(TDataQueries::BuildDataSql(record.AllData, 2, record.DataTable));
    for (const TSiteRec& entry : *sites) {
        TSiteSensorSeries& series = result.emplace_back();
        series.Label = entry.Site + "." + entry.Sensor;
        try {
            query.BindText("SiteID", entry.Site);
            query.BindText("Sensor", entry.Sensor);
            query.BindDateTime("StartTime", from);
            query.BindDateTime("StopTime", to);
            query.Open();
            ReadSiteSensor(query, record.DataTable, series);
        } catch (const TDatabaseError& error) {
            throw TDatabaseError(FormatText("The readings of \"%p\" could not be read: %p",
                                            {series.Label, error.what()}),
                                 error.SqlState());
        }
    }
    return result;
}
