// TExportRun: the run's queries, and reading the series of its sensors.

#include "engine/ExportRun.h"

#include "engine/Expdata.h"
#include "odbc/DatabaseError.h"
#include "odbc/OdbcQuery.h"
#include "support/Format.h"
#include "support/Regional.h"
#include "support/TextOps.h"
#include "support/TimeText.h"

TExportRun::TExportRun(TExpdata& engine, int group, TRunDatabases databases)
    : engine_(engine), group_(group), databases_(std::move(databases)),
      primaryQuery_(std::make_unique<TOdbcQuery>()),
      secondaryQuery_(std::make_unique<TOdbcQuery>()),
      outputName_(engine.GroupStore().GetGroup(group).OutputFile) {
    journal_.SetUndoLog(engine.UndoLog());
}

TExportRun::~TExportRun() = default;

const std::string& TExportRun::DatabaseOf(TSource source) const {
    return source == TSource::Primary ? databases_.Primary : databases_.Secondary;
}

int32_t TExportRun::RunDigits(TSource source, const std::string& site, const std::string& sensor,
                              const std::string& table) {
    // The number of decimals of a sensor does not change within a run.
    const std::string& database = DatabaseOf(source);
    const auto key = std::make_tuple(database, site, sensor, table);
    auto found = runDigits_.find(key);
    if (found == runDigits_.end())
        found =
            runDigits_.emplace(key, engine_.GetRightDigits(database, site, sensor, table)).first;
    return found->second;
}

std::optional<double> TExportRun::ReadRows(TOdbcQuery& query, TDataList& series,
                                           const TSiteRec& entry, const TIniRecord& group,
                                           int32_t digits, const char* rowMessage) {
    const bool postProcessed = group.DataTable == "NV_PPDATA1";
    const int timeColumn = query.ColumnIndex("TIME_TAG");
    const int valueColumn = query.ColumnIndex(postProcessed ? "PP_VALUE" : "ED_VALUE");
    const char decimalSeparator = Regional().decimalSeparator;
    std::string timeText;
    std::string valueText;
    std::optional<double> lastTag;
    // Told in blocks, which costs nothing per row and still answers a cancel at once.
    constexpr int64_t RowsPerReport = 1024;
    int64_t unreported = 0;
    // Decimals outside 0 to 9 print as 0, or as up to 9 with trailing zeros trimmed.
    for (; !query.Eof(); query.Next()) {
        ++rowsRead_;
        if (++unreported == RowsPerReport) {
            engine_.RowsRead(unreported);
            unreported = 0;
        }
        const std::optional<double> tag = query.TryDateTimeAt(timeColumn);
        if (!tag) {
            engine_.Post(
                FormatText("Time \"%p\" of \"%p.%p\" is not a date and time; the row is left out",
                           {query.TextAt(timeColumn), entry.Site, entry.Sensor}));
            continue;
        }
        const TimeValue t = DateTimeToTimeValue(*tag);
        SetUse24HourConvention(group.Use24Hour);
        timeText.clear();
        FormatAppend(timeText, "%j", {t});
        const std::optional<double> value = query.TryFloatAt(valueColumn);
        if (!value) {
            // One bad cell must not hold back the group's other readings.
            engine_.Post(
                FormatText("Value \"%p\" of \"%p.%p\" at \"%p\" is not a number; taken as missing",
                           {query.TextAt(valueColumn), entry.Site, entry.Sensor, timeText}));
            continue;
        }
        valueText.clear();
        FormatAppend(valueText, "%1.*r", {digits, *value});
        if (decimalSeparator != '.')
            ReplaceChar(valueText, '.', decimalSeparator);
        // The last data time is that of the last row the series took.
        if (TakeInRow(series, t, timeText, valueText, entry.Site, entry.Sensor, group))
            lastTag = tag;
        if (engine_.High())
            engine_.Post(FormatText(rowMessage, {entry.Site, entry.Sensor, timeText, valueText}));
    }
    engine_.RowsRead(unreported);
    return lastTag;
}

std::optional<double> TExportRun::ReadSensorInto(TSource source, TDataList& series,
                                                 const TSiteRec& entry, const TIniRecord& intake,
                                                 TimeValue start, int32_t digits,
                                                 const char* rowMessage,
                                                 const char* failureMessage) {
    TOdbcQuery& query = source == TSource::Primary ? *primaryQuery_ : *secondaryQuery_;
    std::string reason = engine_.TryOpenDataQuery(query, DatabaseOf(source), entry.Site, group_,
                                                  intake.Start, entry.Sensor);
    if (reason.empty()) {
        try {
            if (intake.AddMissingRecords)
                PreFillSeries(series, entry.Site, entry.Sensor, intake, start);
            return ReadRows(query, series, entry, intake, digits, rowMessage);
        } catch (const TDatabaseError& error) {
            reason = error.what();
        }
    }
    throw TExportFailure(
        TExportFailure::TKind::Complete,
        FormatText(failureMessage, {AsciiUpper(entry.Site), AsciiUpper(entry.Sensor)}) + ": " +
            reason);
}

std::unique_ptr<TDataList> TExportRun::ReadSensor(TSource source, const TSiteRec& entry,
                                                  const TIniRecord& intake, TimeValue start,
                                                  int32_t digits, const char* rowMessage,
                                                  const char* failureMessage) {
    auto series = std::make_unique<TDataList>();
    ReadSensorInto(source, *series, entry, intake, start, digits, rowMessage, failureMessage);
    return series;
}

TExportResult TExportRun::Result() const {
    TExportResult result;
    result.OutputName = outputName_;
    result.FileOpened = openSucceeded_;
    result.RowsRead = rowsRead_;
    return result;
}
