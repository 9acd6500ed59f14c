#include "engine/DataQueries.h"

#include "engine/GroupSettings.h"
#include "engine/HeaderParameters.h"
#include "engine/RunReport.h"
#include "odbc/OdbcQuery.h"
#include "support/CalendarDateTime.h"
#include "support/Format.h"
#include "support/TextOps.h"
#include "support/TimeText.h"

#include <exception>

namespace {

constexpr size_t QueryLogLimit = 200;

constexpr const char* FlagClauses[] = {
    " and (HIGH_HIGH_FLAG IS NULL or HIGH_HIGH_FLAG = '0')",
    " and (HIGH_FLAG IS NULL or HIGH_FLAG = '0')",
    " and (LOW_LOW_FLAG IS NULL or LOW_LOW_FLAG = '0')",
    " and (LOW_FLAG IS NULL or LOW_FLAG = '0')",
    " and (ROC_FLAG IS NULL or ROC_FLAG = '0')",
    " and (NO_CHG_FLAG IS NULL or NO_CHG_FLAG = '0')",
    " and (AVG_FLAG IS NULL or AVG_FLAG = '0')",
    " and (STD_DEV_FLAG IS NULL or STD_DEV_FLAG = '0')",
    " and (ALARM_FLAG IS NULL or ALARM_FLAG = '0')",
    " and (FLAG1 IS NULL or FLAG1 = '0')",
    " and (FLAG2 IS NULL or FLAG2 = '0')",
    " and (FLAG3 IS NULL or FLAG3 = '0')",
    " and (FLAG4 IS NULL or FLAG4 = '0')",
};

int32_t DigitsField(std::string_view text, size_t first, size_t length, bool& ok) {
    int32_t value = 0;
    if (text.size() < first + length || !ParseWholeNumber(text.substr(first, length), value))
        ok = false;
    return value;
}

} // namespace

std::string TDataQueries::BuildDataSql(bool allData, int32_t boundary, const std::string& table,
                                       bool after) {
    std::string sql;
    if (table == "NV_PPDATA1") {
        sql = " SELECT TIME_TAG, PP_VALUE FROM " + table + " WHERE STATION_ID = :SiteID AND " +
              " DATA_LABEL = :Sensor AND ";
    } else {
        sql = " SELECT TIME_TAG, ED_VALUE FROM " + table + " WHERE STATION_ID = :SiteID AND " +
              " SENSORNAME = :Sensor AND ";
    }
    // The rows from a TIME_TAG of the window on start there, so that the
    // index seeks to it rather than passing over the rows before. The rows of
    // that TIME_TAG come again, as a page may have ended among them.
    const char* lower = after ? " TIME_TAG >= :After" : nullptr;
    switch (boundary) {
    case 0:
        sql += lower ? lower : " TIME_TAG >= :StartTime";
        sql += " AND TIME_TAG < :StopTime";
        break;
    case 1:
        sql += lower ? lower : " TIME_TAG > :StartTime";
        sql += " AND TIME_TAG <= :StopTime";
        break;
    case 2:
        sql += lower ? lower : " TIME_TAG >= :StartTime";
        sql += " AND TIME_TAG <= :StopTime";
        break;
    default:
        break;
    }
    if (!allData) {
        for (const char* clause : FlagClauses)
            sql += clause;
    }
    sql += " Order by TIME_TAG ASC";
    return sql;
}

std::string TDataQueries::TryOpenDataQuery(TOdbcQuery& query, TOdbcConnection* database,
                                           const std::string& site, const std::string& sensor,
                                           const TIniRecord& record, TimeValue now) {
    // The window ends are read and printed without the 24-hour convention:
    // as ordinary clock times, never 24:00:00.
    if (record.DataTable.empty())
        return "no data table";
    if (record.TimeBoundary < 0 || record.TimeBoundary > 2)
        return FormatText("TimeBoundary %p is not 0, 1 or 2",
                          {std::to_string(record.TimeBoundary)});
    try {
        query.SetConnection(database);
        query.SetCancel(report_.QueryCancel());
        query.SetForwardOnly(true);
        query.Close();
        query.ClearSql();
        query.AddSql(BuildDataSql(record.AllData, record.TimeBoundary, record.DataTable));
        query.Prepare();
        query.BindText("SiteID", site);
        query.BindText("Sensor", sensor);
        // A start moved to a TIME_TAG with a fraction of a second starts
        // exactly there: its whole second would export that reading again.
        if (const std::string key = StartKeyOf(record); !key.empty()) {
            query.BindDateTimeText("StartTime", key);
        } else {
            const TimeValue start = ParseTimeText(record.Start, now);
            query.BindDateTime("StartTime", QueryDateTime(FormatText("%j", {start})));
        }
        const TimeValue stop = WindowStop(record, now, false);
        query.BindDateTime("StopTime", QueryDateTime(FormatText("%j", {stop})));
        LogLimitedQuery(query.SqlLines());
        query.Open();
        return {};
    } catch (const std::exception& error) {
        return error.what();
    }
}

void TDataQueries::ReopenDataQueryAfter(TOdbcQuery& query, const TIniRecord& group,
                                        const std::string& after) {
    query.ClearSql();
    query.AddSql(BuildDataSql(group.AllData, group.TimeBoundary, group.DataTable, true));
    query.Prepare();
    // The site, the sensor and the stop keep the values of the first rows'
    // query: a stop such as NOW stays the instant they were asked for.
    query.BindDateTimeText("After", after);
    LogLimitedQuery(query.SqlLines());
    query.Open();
}

double TDataQueries::QueryDateTime(std::string_view text) {
    bool ok = true;
    const int32_t month = DigitsField(text, 0, 2, ok);
    const int32_t day = DigitsField(text, 3, 2, ok);
    const int32_t year = DigitsField(text, 6, 4, ok);
    const int32_t hour = DigitsField(text, 11, 2, ok);
    const int32_t minute = DigitsField(text, 14, 2, ok);
    const int32_t second = DigitsField(text, 17, 2, ok);
    double dateTime = 0.0;
    if (!ok || !TryEncodeDateTime(year, month, day, hour, minute, second, dateTime))
        return 0.0;
    return dateTime;
}

std::vector<std::string> TDataQueries::QueryLog() const {
    const std::lock_guard lock(queryLogMutex_);
    return queryLog_;
}

void TDataQueries::LogQuery(const std::vector<std::string>& lines) {
    const std::lock_guard lock(queryLogMutex_);
    queryLog_.insert(queryLog_.end(), lines.begin(), lines.end());
}

void TDataQueries::LogLimitedQuery(const std::vector<std::string>& lines) {
    const std::lock_guard lock(queryLogMutex_);
    if (queryLog_.size() >= QueryLogLimit)
        queryLog_.clear();
    queryLog_.insert(queryLog_.end(), lines.begin(), lines.end());
}

std::optional<std::string> TDataQueries::LookupText(TOdbcConnection* database,
                                                    const std::string& sql, const std::string& site,
                                                    const std::string* sensor, const char* column) {
    TOdbcQuery query(database);
    query.SetCancel(report_.QueryCancel());
    query.SetSql(sql);
    query.Prepare();
    query.BindText("SiteID", site);
    if (sensor != nullptr)
        query.BindText("Sensor", *sensor);
    query.Open();
    if (query.Eof())
        return std::nullopt;
    // A text from the database never starts a line of its own in an output.
    return EscapeControls(query.Text(column));
}

std::string TDataQueries::GetShefId(TOdbcConnection* database, const std::string& site) {
    const std::optional<std::string> id =
        LookupText(database, "SELECT SHEF_ID FROM NV_SITES WHERE STATION_ID = :SiteID", site,
                   nullptr, "SHEF_ID");
    return id && !id->empty() ? *id : site;
}

std::string TDataQueries::GetShefPeCode(TOdbcConnection* database, const std::string& site,
                                        const std::string& sensor) {
    const std::optional<std::string> code =
        LookupText(database,
                   "SELECT SHEF_PE_CODE FROM NV_SITESENSORS WHERE STE_STATION_ID = :SiteID AND "
                   "SENSORNAME = :Sensor",
                   site, &sensor, "SHEF_PE_CODE");
    return code && !code->empty() ? *code : sensor;
}

int32_t TDataQueries::GetRightDigits(TOdbcConnection* database, const std::string& site,
                                     const std::string& sensor, const std::string& table) {
    if (table == "NV_PPDATA1")
        return 3;
    return GetRightDigitsOr(database, site, sensor, 3);
}

int32_t TDataQueries::GetRightDigitsOr(TOdbcConnection* database, const std::string& site,
                                       const std::string& sensor, int32_t fallback) {
    const std::optional<std::string> text =
        LookupText(database,
                   "SELECT RIGHT_DIGIT FROM NV_SITESENSORS WHERE STE_STATION_ID = :SiteID "
                   "AND SENSORNAME = :Sensor",
                   site, &sensor, "RIGHT_DIGIT");
    int32_t digits = 0;
    return text && ParseWholeNumber(*text, digits) ? digits : fallback;
}

std::string TDataQueries::GetTimeZoneCode(TOdbcConnection* database, const std::string& site) {
    return LookupText(database, "SELECT TZONE_CODE FROM NV_SITES WHERE STATION_ID = :SiteID", site,
                      nullptr, "TZONE_CODE")
        .value_or(std::string());
}

void TDataQueries::ReadSiteHeaderValues(TOdbcConnection* database, const std::string& site,
                                        const TASCIIRec& options, TTextList* values) {
    std::string columns;
    for (const THeaderParameter& parameter : HeaderParameters) {
        if (options.*parameter.flag && parameter.column != nullptr)
            columns += CommaIfNotEmpty(columns) + parameter.column;
    }
    if (columns.empty())
        return;
    TOdbcQuery query(database);
    query.SetCancel(report_.QueryCancel());
    query.AddSql("Select ");
    query.AddSql(columns);
    query.AddSql("FROM NV_SITES WHERE STATION_ID = :SiteID");
    query.Prepare();
    query.BindText("SiteID", site);
    LogQuery(query.SqlLines());
    query.Open();
    if (values == nullptr)
        return;
    for (int i = 0; i < query.ColumnCount(); ++i)
        values->Append(query.Eof() ? std::string() : EscapeControls(query.TextAt(i)));
}

void TDataQueries::ReadMike11Labels(TOdbcConnection* database, const std::string& site,
                                    const std::string& sensor, TTextList* labels,
                                    TTextList* units) {
    TOdbcQuery query(database);
    query.SetCancel(report_.QueryCancel());
    query.AddSql("SELECT MIKE11_LABEL_1, MIKE11_LABEL_2 FROM NV_SITESENSORS WHERE "
                 "STE_STATION_ID = :SiteID AND SENSORNAME = :Sensor");
    query.Prepare();
    query.BindText("SiteID", site);
    query.BindText("Sensor", sensor);
    LogQuery(query.SqlLines());
    query.Open();
    if (query.Eof())
        return;
    std::string label = EscapeControls(query.Text("MIKE11_LABEL_1"));
    ReplaceChar(label, ' ', '\t');
    if (labels != nullptr)
        labels->Append(label);
    label = EscapeControls(query.Text("MIKE11_LABEL_2"));
    ReplaceChar(label, ' ', '\t');
    if (units != nullptr)
        units->Append(label);
}
