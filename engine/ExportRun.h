#pragma once

#include "engine/DataQueries.h"
#include "engine/DayFile.h"
#include "engine/EngineOptions.h"
#include "engine/ExportResult.h"
#include "engine/OutputJournal.h"
#include "engine/OutputTextFile.h"
#include "engine/QueryRows.h"
#include "engine/ReadAhead.h"
#include "engine/RunReport.h"
#include "engine/SeriesStream.h"
#include "engine/TextList.h"
#include "settings/GroupStore.h"
#include "support/TimeValue.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

class TOdbcQuery;
class TRowSource;

// What writing a run's records came to, when it raises no error.
enum class TWriteStatus { Written, NoData };

// The working state of one group's export run: its queries, its series and
// records, and the output files it touches, which its journal puts back when
// the run fails. The runs of the engine and of SHEF make one and hand it to
// their helpers; it ends with the run.
class TExportRun {
  public:
    enum class TSource { Primary, Secondary };

    // The run of the group at groupIndex of store, reading with queries,
    // reporting to report.
    TExportRun(const TGroupStore& store, int groupIndex, TDataQueries& queries, TRunReport& report,
               const TEngineOptions& options, TRunDatabases databases = {});
    TExportRun(const TExportRun&) = delete;
    TExportRun& operator=(const TExportRun&) = delete;
    ~TExportRun();

    TDataQueries& Queries() const { return queries_; }
    TRunReport& Report() const { return report_; }
    // The group as the run began: every part of the run reads it here, so
    // that a change of the group store meanwhile changes nothing of the run,
    // and the run changes nothing in the store but the moved start.
    const TIniRecord& Record() const { return record_; }
    // The ASCII options of its format, with the defaults of writing filled.
    const TASCIIRec& AsciiOptions() const { return ascii_; }
    const TShefRec& ShefOptions() const { return shef_; }
    const TSiteList& Sites() const { return sites_; }
    const TRunDatabases& Databases() const { return databases_; }
    // The clock as the run began, and the stop of its window from it, taken
    // when first asked for: every query and every record of the run ends at
    // the same instant.
    TimeValue Now() const { return now_; }
    TimeValue Stop();

    // The values of the header lines, one per sensor, when the options write
    // a header: BeginHeaderValues starts them (with unit labels for MIKE11),
    // ReadHeaderValues adds a sensor's from its database's lookups.
    void BeginHeaderValues();
    void ReadHeaderValues(const TSiteRec& entry);
    void AddHeaderValue(std::string_view value) { headerValues_->Append(value); }
    void AddUnitLabel(std::string_view label) { unitLabels_->Append(label); }

    // The failure of a sensor's query or lookup: the failure message with
    // site and sensor upper-cased, then the reason.
    static TExportFailure SensorFailure(const char* failureMessage, const TSiteRec& entry,
                                        std::string_view reason);
    // Reading. The number of decimals of a sensor in a database, looked up
    // once a run.
    int32_t RunDigits(TSource source, const std::string& site, const std::string& sensor,
                      const std::string& table);

    // What the readings of data queries are made of.
    struct TReadingStages {
        std::vector<std::unique_ptr<TRowSource>> sources;
        std::vector<std::unique_ptr<TSeriesStream>> stages;
        // The rows of each query, primary first.
        std::vector<const TQueryRows*> queries;
    };
    // The readings of one site-sensor of the group, read from its open
    // queries while the records are written; it lives until CloseSeries or
    // the end of the run.
    struct TSensorSeries {
        std::unique_ptr<TOdbcQuery> primaryQuery;
        std::unique_ptr<TOdbcQuery> secondaryQuery;
        TReadingStages parts;
        // The primary database's readings, before any repair.
        TSeriesStream* primary = nullptr;
        // The last of those that holds a data row, when the recipe keeps it.
        const TLastDataRow* primaryEnd = nullptr;
        // The readings the records take.
        TSeriesStream* readings = nullptr;
    };
    // How a sensor's queries are read: the text posted per primary row at
    // High detail; the failure of the primary query (site and sensor
    // upper-cased, then the reason); whether the secondary database, when
    // the run uses it, repairs the readings, with the missing text of that
    // repair; the sensor's decimals in a database, a lookup that raises a
    // TDatabaseError when it fails; whether the series keeps its primary end.
    struct TSeriesRecipe {
        const char* rowMessage = nullptr;
        const char* failureMessage = nullptr;
        bool secondary = false;
        std::string missing;
        std::function<int32_t(TSource source, const TSiteRec& entry)> digits;
        bool keepPrimaryEnd = false;
    };
    // Opens a sensor's data queries, the secondary one too when the run uses
    // it; a query that cannot be opened or read, or a lookup of decimals that
    // fails, fails the run with the failure message. sensors is how many are
    // opened side by side.
    TSensorSeries& OpenSeries(const TSiteRec& entry, const TIniRecord& group, TimeValue start,
                              int sensors);
    TSensorSeries& OpenSeries(const TSiteRec& entry, const TIniRecord& intake, TimeValue start,
                              int sensors, const TSeriesRecipe& recipe);
    // Starts reading the rows of the series opened, on a thread of its own.
    // Until CloseSeries nothing else may use their connections.
    void StartReading() { readAhead_->Start(); }
    // Ends the reading of the series opened and closes their queries, so
    // that the next ones open in their place.
    void CloseSeries();
    // The latest row with a reading of a sensor's queries; 0 without one.
    static TimeValue LastRowTime(const TSensorSeries& series);

    // Series assembly: every record goes to sink, in writing order; each
    // gives the time that the group's start moves to.
    using TRecordSink =
        std::function<void(std::string_view time, std::string_view text, std::string_view label)>;
    TimeValue AlignedRecords(const std::vector<TSeriesStream*>& series,
                             const std::string& separator, const TRecordSink& sink);
    TimeValue SequentialRecords(const std::vector<TSeriesStream*>& series, const TRecordSink& sink);
    // The exact TIME_TAG of the records' last time, when it has a fraction.
    std::string LastKeyAt(TimeValue t) const { return lastKey_.KeyAt(t); }

    // Output files. A failure to open, write or close one raises an error;
    // the run then puts them all back (RollbackOutput) or, on success,
    // commits them.
    // Gives the file name of the record at t from the name pattern and
    // whether that file exists (OutputName then holds it).
    bool RecordFileName(const std::string& pattern, TimeValue t);
    // Opens the file of the record at t unless it is open already (then
    // false); openName carries the open file's name from call to call.
    bool OpenRecordFile(const std::string& pattern, TimeValue t, bool append, std::string& openName,
                        bool& existed);
    // Raises a TExportFailure of an output file that cannot be opened.
    bool OpenOutputFile(const std::string& name, bool append);
    void CloseOutputFile();
    void CommitOutput();
    // A failure says what could not be put back.
    TResult RollbackOutput();
    // Puts the run's files back and gives the result of the run failed by
    // error; an error that is no std::exception goes on up once the files are back.
    TExportResult FailedResult(const std::exception_ptr& error);
    // A line into the open output file (an error when none is open).
    void WriteOutputLine(std::string_view line) { outputFile_.WriteLine(line); }
    // Starts a writing pass: bare file names lie in the folder that is
    // current when it starts.
    void BeginWritingPass();
    const std::string& OutputName() const { return outputName_; }
    bool FileIsOpen() const { return fileIsOpen_; }
    bool OpenSucceeded() const { return openSucceeded_; }

    // Record and header layout: BeginRecords, WriteRecord for each record,
    // then EndRecords, which tells whether there was any. A record that
    // cannot be written raises an error.
    void BeginRecords(const std::string& columnLabels);
    void WriteRecord(std::string_view time, std::string_view text, std::string_view label);
    // After BeginRecords: writes the records the series make in the group's
    // form, aligned or sequential; gives the time that the start moves to.
    TimeValue WriteSeriesRecords(const std::vector<TSeriesStream*>& series,
                                 const std::string& separator);
    TWriteStatus EndRecords(const std::string& lastText);
    std::string WriteHeader(const std::string& columnLabels, bool existed);
    std::string TitleRecord();
    std::string SiteSensorLabels(const TSiteList& sites);

    // The result of the run so far: its output file and whether it opened.
    TExportResult Result() const;

  private:
    // How the records of a writing pass are laid out, and where it stands.
    struct TRecordWriting {
        TIniRecord record;
        TASCIIRec options;
        std::string columnLabels;
        std::string separator;
        std::string timeSeparator;
        bool noDate = false;
        bool noTime = false;
        bool headerAlways = false;
        std::string header;
        std::string openName;
        int64_t records = 0;
    };

    TOdbcConnection* DatabaseOf(TSource source) const;
    // Opens a data query; a query that fails raises failure with the reason.
    void OpenDataQuery(TOdbcQuery& query, TSource source, const TSiteRec& entry,
                       const TIniRecord& intake, const std::string& failure);
    // Opens a data query and gives its readings, read a page of pageRows rows
    // at a time, ahead on the reading thread, in slots when the intake adds
    // missing records; what is made goes into parts.
    TSeriesStream& Readings(TReadingStages& parts, TSource source, TOdbcQuery& query,
                            const TSiteRec& entry, const TIniRecord& intake, TimeValue start,
                            int32_t digits, const char* rowMessage, const std::string& failure,
                            int64_t pageRows);
    // The aligned forms: heads holds each series' next reading, held
    // whether there is one.
    void AlignedByInterval(const std::vector<TSeriesStream*>& series, std::vector<TReading>& heads,
                           std::vector<char>& held, const TIniRecord& group,
                           const std::string& separator, TimeValue earliest, TimeValue stop,
                           const TRecordSink& sink, TimeValue& last);
    void AlignedByMerge(const std::vector<TSeriesStream*>& series, std::vector<TReading>& heads,
                        std::vector<char>& held, const std::string& separator,
                        const TRecordSink& sink, TimeValue& last);

    TDataQueries& queries_;
    TRunReport& report_;
    const TEngineOptions options_;
    const TIniRecord record_;
    const TASCIIRec ascii_;
    const TShefRec shef_;
    const TSiteList sites_;
    const TRunDatabases databases_;
    const TimeValue now_;
    std::optional<TimeValue> stop_;
    TLastKey lastKey_;
    // Decimals by database, site, sensor and table.
    std::map<std::tuple<TOdbcConnection*, std::string, std::string, std::string>, int32_t>
        runDigits_;
    std::vector<std::unique_ptr<TSensorSeries>> sensorSeries_;
    // After the series: its thread ends before their queries go.
    std::optional<TReadAhead> readAhead_;
    TRecordWriting writing_;
    // Only while the run writes a header.
    std::optional<TTextList> headerValues_;
    std::optional<TTextList> unitLabels_;

    std::string outputName_;
    int64_t rowsRead_ = 0;
    bool fileIsOpen_ = false;
    bool openSucceeded_ = true;
    TOutputTextFile outputFile_;
    TOutputJournal journal_;
    // Where relative output paths lie, looked up once a pass.
    std::string relativeBase_;
    std::string dayFileSource_;
    std::optional<TDayFile> dayFile_;
    std::string line_;
};
