#pragma once

#include "engine/ExportResult.h"
#include "engine/SiteCatalogue.h"
#include "engine/StatusSink.h"
#include "engine/TextList.h"
#include "settings/GroupStore.h"
#include "support/TimeValue.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The separator of a group's options: "BLANK" (in any letter case) stands
// for BlankNum blanks.
std::string SeparatorText(const TASCIIRec& options);

// The date format, time format and separator that a group without them is
// written with.
void FillWritingDefaults(TASCIIRec& options);

// A "%j" time text as a time value.
TimeValue ScanTime(std::string_view text);
// The group's start when it is a date-time text; a keyword gives 0.
TimeValue StartOrZero(const TIniRecord& group);
// The stop of the group's window at now, held back by its settle time; a
// keyword read under the 24-hour convention (use24Hour) ends a second later.
TimeValue WindowStop(const TIniRecord& group, TimeValue now, bool use24Hour);
// The exact TIME_TAG the group's window starts after or at: its StartKey
// while that lies in the second its Start names, else empty (the Start
// text then says all, or was changed since the key was taken).
std::string StartKeyOf(const TIniRecord& group);

// What a run without data posts, naming the group's start.
std::string NoDataMessage(const std::string& start);

class TOdbcConnection;
class TOdbcQuery;
class TQueryCancel;
class TRunProgress;
class TUndoLog;

// The export engine. It keeps the group store from which the export runs
// take each group and into which they put the moved start times, and runs the
// queries of the runs. The state of one run lives in its TExportRun.
//
// The queries run on the connection they are given; lookups that fail, or
// find no open connection, raise a TDatabaseError.
class TExpdata {
  public:
    TGroupStore& GroupStore();
    const TGroupStore& GroupStore() const;

    // Where status messages go; without a sink they are dropped.
    void SetStatusSink(TStatusSink* sink);
    // Lets the user interface handle its pending events during long passes.
    void SetMessagePump(std::function<void()> pump);
    // Where runs report how far they have got, and learn that they are to
    // end: a run asked to end fails as a whole. None by default.
    void SetRunProgress(TRunProgress* progress) { progress_ = progress; }
    // How many rows a data query reads at a time, a page per query; 0, the
    // default, shares a budget of rows among the queries a run keeps open.
    void SetQueryPageRows(int64_t rows) { queryPageRows_ = rows; }
    int64_t QueryPageRows() const { return queryPageRows_; }
    // Where every run announces its file changes before making them; none by default.
    void SetUndoLog(TUndoLog* log) { undoLog_ = log; }
    TUndoLog* UndoLog() const { return undoLog_; }
    // The folder under which a relative output path lies, ending with "/";
    // without one, the current folder.
    void SetHomeFolder(std::string folder) { homeFolder_ = std::move(folder); }
    const std::string& HomeFolder() const { return homeFolder_; }

    // Exports an ASCII, EXCEL or MIKE11 group as one unit: a failure puts its
    // files back, keeps its start and comes back as the result's Failure.
    TExportResult RunExport(int group, const TRunDatabases& databases);

    // A sensor of a run and the latest of its rows that held a reading (0
    // for none).
    struct TSensorLastRow {
        TSiteRec entry;
        TimeValue lastRow = 0;
    };
    // Moves the group's start to the run's last data time last (printed as
    // lastText, exactly at key when that has a fraction), and gives the
    // sensors whose readings, the window having begun at start, end more than
    // a data interval (an hour without one) before it, each posted.
    std::vector<TSensorLag> MoveStart(int group, const TIniRecord& record, TimeValue last,
                                      const std::string& lastText, const std::string& key,
                                      TimeValue start,
                                      const std::vector<TSensorLastRow>& sensorEnds);

    // Why a group's settings cannot give a sound export at now, each a
    // sentence; none when they can.
    static std::vector<std::string> GroupRefusals(const TIniRecord& group, TimeValue now);
    // Refuses, with a TExportFailure naming the first of GroupRefusals, a
    // group whose settings cannot give a sound export.
    static void CheckGroup(const TIniRecord& group);

    // The SQL lines of the queries run, oldest first: a copy, as a run on
    // another thread may be adding to them.
    std::vector<std::string> QueryLog() const;
    // With after, only the rows from the TIME_TAG bound as :After on.
    static std::string BuildDataSql(bool allData, int32_t boundary, const std::string& table,
                                    bool after = false);
    bool OpenDataQuery(TOdbcQuery& query, TOdbcConnection* database, const std::string& site,
                       int group, const std::string& startText, const std::string& sensor);
    // As OpenDataQuery for the group's record and window at now; empty on
    // success, else the reason it failed.
    std::string TryOpenDataQuery(TOdbcQuery& query, TOdbcConnection* database,
                                 const std::string& site, const std::string& sensor,
                                 const TIniRecord& group, TimeValue now);
    // Opens a data query of the group again for the rows from a TIME_TAG
    // text on (as the driver gave it), in the window it was first opened
    // for; raises a TDatabaseError. It touches nothing of the engine but the
    // query log, so that a thread reading ahead may call it.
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

    bool High() const { return sink_ != nullptr && sink_->IsHigh(); }
    void Post(const std::string& text);
    // Runs the pump; raises a TExportFailure when the run is to end.
    void ProcessMessages();
    // Raises the TExportFailure of a cancelled run when the operator asked
    // the run to end.
    void ThrowIfCancelled() const;
    bool CancelRequested() const;
    static constexpr const char* CancelledCause = "cancelled by the operator";
    // What ends the driver calls of a run's queries when it is cancelled;
    // null without a progress.
    TQueryCancel* QueryCancel() const;
    // A run reads the site-sensor number of count.
    void SiteSensorBegins(int number, int count);
    // Rows taken from a driver, told from whichever thread fetched them.
    void RowsFetched(int64_t rows);
    // The window of the run's records, and a record at t written: the run
    // ends there when it was cancelled.
    void WindowBegins(TimeValue start, TimeValue stop);
    void RecordWritten(TimeValue t);

  private:
    std::optional<std::string> LookupText(TOdbcConnection* database, const std::string& sql,
                                          const std::string& site, const std::string* sensor,
                                          const char* column);
    void LogQuery(const std::vector<std::string>& lines);
    // As LogQuery, emptying the log first when it has grown to its limit.
    void LogLimitedQuery(const std::vector<std::string>& lines);

    TGroupStore groupStore_;
    TStatusSink* sink_ = nullptr;
    std::function<void()> pump_;
    TRunProgress* progress_ = nullptr;
    TUndoLog* undoLog_ = nullptr;
    std::string homeFolder_;
    int64_t queryPageRows_ = 0;
    mutable std::mutex queryLogMutex_;
    std::vector<std::string> queryLog_;
    std::vector<std::string> filterLines_;
};
