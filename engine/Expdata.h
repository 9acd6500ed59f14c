#pragma once

#include "engine/DataList.h"
#include "engine/DayFile.h"
#include "engine/OutputJournal.h"
#include "engine/OutputTextFile.h"
#include "engine/StatusSink.h"
#include "engine/TextList.h"
#include "settings/GroupStore.h"
#include "support/TimeValue.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

// What WriteRecords reports when it does not raise an error.
enum class TWriteStatus { Written = 0, NoData = 1, ListsDiffer = 2 };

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

// What a run without data posts, naming the group's start.
std::string NoDataMessage(const std::string& start);

class TOdbcQuery;

// The export engine. It keeps the group store from which the export runs
// take each group and into which they put the moved start times, and the
// working state of the one export run that is active at a time.
class TExpdata {
  public:
    TGroupStore& GroupStore();
    const TGroupStore& GroupStore() const;

    // Where status messages go; without a sink they are dropped.
    void SetStatusSink(TStatusSink* sink);
    // Lets the user interface handle its pending events during long passes.
    void SetMessagePump(std::function<void()> pump);

    // The databases of a run: the primary one, and the secondary one whose
    // values repair the primary series while UseSecondDatabase is on.
    std::string PrimaryDatabaseName;
    std::string SecondaryDatabaseName;
    bool UseSecondDatabase = false;

    // Exports an ASCII, EXCEL or MIKE11 group as one unit: a failure puts its
    // files back, keeps its start and raises a TExportFailure.
    bool RunExport(int group, std::string& outputName, bool& dataExported,
                   std::vector<std::string>& errors, bool& fileOpened);

    // Data queries; they run on the connection named DatabaseName.
    std::string DatabaseName;
    std::vector<std::string> QueryLog;
    static std::string BuildDataSql(bool allData, int32_t boundary, const std::string& table);
    bool OpenDataQuery(TOdbcQuery& query, const std::string& site, int group,
                       const std::string& startText, const std::string& sensor);
    // As OpenDataQuery; empty on success, else the reason it failed.
    std::string TryOpenDataQuery(TOdbcQuery& query, const std::string& site, int group,
                                 const std::string& startText, const std::string& sensor);
    // A "%j" text as a calendar date-time; 0.0 when it holds no valid one.
    static double QueryDateTime(std::string_view text);
    std::string GetShefId(const std::string& site);
    std::string GetShefPeCode(const std::string& site, const std::string& sensor);
    // The decimals lookups never fail: they fall back to their default.
    int32_t GetRightDigits(const std::string& site, const std::string& sensor,
                           const std::string& table);
    int32_t GetRightDigitsOr(const std::string& site, const std::string& sensor, int32_t fallback);
    std::string GetTimeZoneCode(const std::string& site);
    void ReadSiteHeaderValues(const std::string& site, int group);
    void ReadMike11Labels(const std::string& site, const std::string& sensor);

    // Working state of a run. A series is null where its query failed; the
    // optional lists exist only while a run writes a header.
    std::vector<std::unique_ptr<TDataList>> PrimarySeries;
    std::vector<std::unique_ptr<TDataList>> SecondarySeries;
    TTextList RowTimes;
    TTextList RowTexts;
    std::optional<TTextList> HeaderValues;
    std::optional<TTextList> RecordLabels;
    std::optional<TTextList> UnitLabels;

    // Output state; it outlives a run.
    std::string CurrentOutputName;
    bool FileIsOpen = false;
    bool OpenSucceeded = true;

    // Series assembly.
    void PreFillSeries(TDataList& series, const std::string& site, const std::string& sensor,
                       const TIniRecord& group, TimeValue start);
    // True when the row went into the series (into its slot, or appended);
    // false when it was dropped (no slot: reported; off the grid: silently).
    bool TakeInRow(TDataList& series, TimeValue t, std::string_view timeText,
                   std::string_view valueText, const std::string& site, const std::string& sensor,
                   const TIniRecord& group);
    TimeValue BuildAlignedRows(int group, int n, const std::string& separator);
    TimeValue BuildSequentialRows(int group, int n, const std::string& separator);
    TimeValue EarliestFirstTime(TimeValue initial, int n) const;
    void RemoveTimeEverywhere(std::string_view timeText, int n);
    bool AllSeriesEmpty(int n) const;

    void MergeSecondary(int k, const std::string& missing);

    // Output files. The files a run touches are kept by its journal: a
    // failure to open, write or close one raises an error, and the run then
    // puts them all back (RollbackOutput) or, on success, commits them.
    bool RecordFileName(TimeValue t);
    bool OpenRecordFile(TimeValue t, bool append, std::string& openName, bool& existed);
    // Raises a TExportFailure of an output file that cannot be opened.
    bool OpenOutputFile(const std::string& name, bool append);
    void CloseOutputFile();
    void CommitOutput();
    void SetUndoLog(TUndoLog* log) { journal_.SetUndoLog(log); }
    // Empty, or what could not be put back.
    std::string RollbackOutput();
    // Puts the run's files back and raises the error as the run's TExportFailure.
    [[noreturn]] void FailRun(const std::exception_ptr& error);
    // For the writers outside the engine: a line into the open output file (an
    // error when none is open).
    void WriteOutputLine(std::string_view line) { outputFile_.WriteLine(line); }
    // Starts a writing pass: bare file names lie in the folder that is
    // current when it starts.
    void BeginWritingPass();

    // Record and header layout. WriteRecords raises an error when a record
    // cannot be written.
    TWriteStatus WriteRecords(const std::string& columnLabels, int group,
                              const std::string& lastText);
    std::string WriteHeader(const std::string& columnLabels, bool existed, int group);
    std::string TitleRecord(int group);
    std::string SiteSensorLabels(const TSiteList& sites, int group);

    // Shared by the export runs.
    // Takes the rows of an open data query into a series, printing values with
    // the given number of decimals; rowMessage is posted per row at High detail.
    // Gives the TIME_TAG of the last row the series took, as a calendar date-time.
    std::optional<double> ReadRows(TOdbcQuery& query, TDataList& series, const TSiteRec& entry,
                                   const TIniRecord& group, int32_t digits, const char* rowMessage);
    // A new series of a sensor: pre-filled with the missing records when the
    // group adds them, then the rows of the open data query as ReadRows takes them.
    std::unique_ptr<TDataList> ReadSeries(TOdbcQuery& query, const TSiteRec& entry,
                                          const TIniRecord& group, TimeValue start, int32_t digits,
                                          const char* rowMessage);
    // Opens the data query of a sensor and reads its series; a query or a
    // fetch that fails raises a TExportFailure with the failure message
    // (site and sensor upper-cased) and the driver's reason.
    std::unique_ptr<TDataList> ReadSensor(TOdbcQuery& query, const TSiteRec& entry, int group,
                                          const TIniRecord& intake, TimeValue start, int32_t digits,
                                          const char* rowMessage, const char* failureMessage);
    // Refuses, with a TExportFailure, a group whose settings cannot give a
    // sound export.
    static void CheckGroup(const TIniRecord& group);
    bool High() const { return sink_ != nullptr && sink_->IsHigh(); }
    void Post(const std::string& text);
    void ProcessMessages();

  private:
    std::optional<std::string> LookupText(const std::string& sql, const std::string& site,
                                          const std::string* sensor, const char* column);
    int32_t RunDigits(const std::string& site, const std::string& sensor, const std::string& table);
    const TDataList* Series(int i) const;
    int64_t AlignedByInterval(const TIniRecord& group, int n, const std::string& separator,
                              TimeValue earliest, TimeValue stop, TimeValue& last);
    int64_t AlignedByMerge(int n, const std::string& separator, TimeValue earliest,
                           TimeValue& last);
    void Repair(TDataList& primary, size_t i, const TDataList& secondary, size_t j,
                const std::string& missing);
    void AddSecondaryOnly(TDataList& merged, const TDataList& secondary, size_t j,
                          const std::string& missing);
    void WriteLines(const std::string& columnLabels, int group, const TIniRecord& record,
                    const TASCIIRec& options);

    TGroupStore groupStore_;
    // Decimals by database, site, sensor and table, for the length of a run.
    std::map<std::tuple<std::string, std::string, std::string, std::string>, int32_t> runDigits_;
    TStatusSink* sink_ = nullptr;
    std::function<void()> pump_;
    std::string removedTime_;

    TOutputTextFile outputFile_;
    TOutputJournal journal_;
    std::string currentFolder_;
    std::string dayFileSource_;
    std::optional<TDayFile> dayFile_;
    std::string line_;
};
