#pragma once

#include "engine/SiteSensorRow.h"
#include "engine/TextList.h"
#include "settings/FormatOptions.h"
#include "settings/IniRecord.h"
#include "support/TimeValue.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TOdbcConnection;
class TOdbcQuery;
class TRunReport;

// The engine's queries: the data queries of the runs, the lookups of site and
// sensor attributes, the site catalogue, and the log of the SQL they ran.
// Each runs on the connection it is given, and ends when the report's run is
// cancelled; a lookup that fails, or finds no open connection, raises a
// TDatabaseError.
class TDataQueries {
  public:
    explicit TDataQueries(const TRunReport& report) : report_(report) {}

    // The SQL lines of the queries run, oldest first: a copy, as a run on
    // another thread may be adding to them.
    std::vector<std::string> QueryLog() const;
    // With after, only the rows from the TIME_TAG bound as :After on.
    static std::string BuildDataSql(bool allData, int32_t boundary, const std::string& table,
                                    bool after = false);
    // Opens a data query for the group's record and window at now; empty on
    // success, else the reason it failed.
    std::string TryOpenDataQuery(TOdbcQuery& query, TOdbcConnection* database,
                                 const std::string& site, const std::string& sensor,
                                 const TIniRecord& group, TimeValue now);
    // Opens a data query of the group again for the rows from a TIME_TAG
    // text on (as the driver gave it), in the window it was first opened
    // for; raises a TDatabaseError. It touches nothing but the query log, so
    // that a thread reading ahead may call it.
    void ReopenDataQueryAfter(TOdbcQuery& query, const TIniRecord& group, const std::string& after);
    // A "%j" text as a calendar date-time; 0.0 when it holds no valid one.
    static double QueryDateTime(std::string_view text);
    std::string GetShefId(TOdbcConnection* database, const std::string& site);
    std::string GetShefPeCode(TOdbcConnection* database, const std::string& site,
                              const std::string& sensor);
    // The decimals lookups fall back to their default when the sensor has no
    // row or no whole number; a query that fails raises the database error,
    // as the numbers would otherwise change their format without a word.
    int32_t GetRightDigits(TOdbcConnection* database, const std::string& site,
                           const std::string& sensor, const std::string& table);
    int32_t GetRightDigitsOr(TOdbcConnection* database, const std::string& site,
                             const std::string& sensor, int32_t fallback);
    std::string GetTimeZoneCode(TOdbcConnection* database, const std::string& site);
    // The site attributes the options choose, appended to values when there is a list.
    void ReadSiteHeaderValues(TOdbcConnection* database, const std::string& site,
                              const TASCIIRec& options, TTextList* values);
    // The sensor's two MIKE11 labels, blanks as tabs, appended to each list there is.
    void ReadMike11Labels(TOdbcConnection* database, const std::string& site,
                          const std::string& sensor, TTextList* labels, TTextList* units);

    // The lines of the filter file read last, added as a condition to the
    // site catalogue query.
    const std::vector<std::string>& FilterLines() const { return filterLines_; }
    void SetFilterLines(std::vector<std::string> lines) { filterLines_ = std::move(lines); }
    // The site catalogue query for the data table, with the filter lines.
    static std::string BuildSiteCatalogueSql(const std::string& table,
                                             const std::vector<std::string>& filterLines);
    // The site-sensor pairs the catalogue query gives for the data table; a
    // query that fails raises the database error. A row that does not read
    // ends the reading, keeping the rows before it.
    std::vector<TSiteSensorRow> ReadSiteCatalogue(TOdbcConnection* database,
                                                  const std::string& table);

  private:
    std::optional<std::string> LookupText(TOdbcConnection* database, const std::string& sql,
                                          const std::string& site, const std::string* sensor,
                                          const char* column);
    void LogQuery(const std::vector<std::string>& lines);
    // As LogQuery, emptying the log first when it has grown to its limit.
    void LogLimitedQuery(const std::vector<std::string>& lines);

    const TRunReport& report_;
    mutable std::mutex queryLogMutex_;
    std::vector<std::string> queryLog_;
    std::vector<std::string> filterLines_;
};
