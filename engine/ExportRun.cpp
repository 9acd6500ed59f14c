// TExportRun: the run's queries, and reading the series of its sensors.

#include "engine/ExportRun.h"

#include "engine/Expdata.h"
#include "engine/Messages.h"
#include "engine/OutputPath.h"
#include "engine/RowSource.h"
#include "odbc/DatabaseError.h"
#include "odbc/OdbcQuery.h"
#include "support/Format.h"
#include "support/TextOps.h"

#include <algorithm>

namespace {

// The rows that the drivers hold for the run's open queries, shared among
// them, and the bounds of one query's page.
constexpr int64_t PageRowBudget = 50000;
constexpr int64_t MinPageRows = 1000;
constexpr int64_t MaxPageRows = 50000;

} // namespace

namespace {

TASCIIRec WritingOptions(const TGroupStore& store, int group) {
    TASCIIRec options = store.GetAsciiOptions(group, store.GetGroup(group).Format);
    FillWritingDefaults(options);
    return options;
}

// Options of a group that never went through the settings file have no
// format: theirs is ".A" with two decimals.
TShefRec ShefRunOptions(const TGroupStore& store, int group) {
    TShefRec options = store.GetShefOptions(group);
    if (options.SHEFFormat.empty()) {
        options.SHEFFormat.assign(".A");
        options.RightDigits = 2;
    }
    return options;
}

TSiteList SitesOf(const TGroupStore& store, int group) {
    const TSiteListPtr sites = store.GetSiteList(group);
    return sites ? *sites : TSiteList{};
}

} // namespace

TExportRun::TExportRun(TExpdata& engine, int group, TRunDatabases databases)
    : engine_(engine), group_(group), record_(engine.GroupStore().GetGroup(group)),
      ascii_(WritingOptions(engine.GroupStore(), group)),
      shef_(ShefRunOptions(engine.GroupStore(), group)),
      sites_(SitesOf(engine.GroupStore(), group)), databases_(databases), now_(CurrentTime()),
      primaryQuery_(std::make_unique<TOdbcQuery>()),
      secondaryQuery_(std::make_unique<TOdbcQuery>()),
      outputName_(OutputPathIn(engine.HomeFolder(), record_.OutputFile)) {
    journal_.SetUndoLog(engine.UndoLog());
}

TExportRun::~TExportRun() = default;

TimeValue TExportRun::Stop() {
    if (!stop_)
        stop_ = WindowStop(record_, now_, record_.Use24Hour);
    return *stop_;
}

TOdbcConnection* TExportRun::DatabaseOf(TSource source) const {
    return source == TSource::Primary ? databases_.Primary : databases_.Secondary;
}

int32_t TExportRun::RunDigits(TSource source, const std::string& site, const std::string& sensor,
                              const std::string& table) {
    // The number of decimals of a sensor does not change within a run.
    TOdbcConnection* database = DatabaseOf(source);
    const auto key = std::make_tuple(database, site, sensor, table);
    auto found = runDigits_.find(key);
    if (found == runDigits_.end())
        found =
            runDigits_.emplace(key, engine_.GetRightDigits(database, site, sensor, table)).first;
    return found->second;
}

void TExportRun::OpenDataQuery(TOdbcQuery& query, TSource source, const TSiteRec& entry,
                               const TIniRecord& intake, const std::string& failure) {
    const std::string reason =
        engine_.TryOpenDataQuery(query, DatabaseOf(source), entry.Site, entry.Sensor, intake, now_);
    if (!reason.empty())
        throw TExportFailure(TExportFailure::TKind::Complete,
                             failure + ": " + EscapeControls(reason));
}

TExportFailure TExportRun::SensorFailure(const char* failureMessage, const TSiteRec& entry,
                                         std::string_view reason) {
    return TExportFailure(
        TExportFailure::TKind::Complete,
        FormatText(failureMessage, {AsciiUpper(entry.Site), AsciiUpper(entry.Sensor)}) + ": " +
            EscapeControls(reason));
}

TSeriesStream& TExportRun::Readings(TReadingStages& parts, TSource source, TOdbcQuery& query,
                                    const TSiteRec& entry, const TIniRecord& intake,
                                    TimeValue start, int32_t digits, const char* rowMessage,
                                    const std::string& failure, int64_t pageRows, bool readAhead) {
    query.SetMaxRows(static_cast<size_t>(pageRows));
    OpenDataQuery(query, source, entry, intake, failure);
    auto nextPage = [this, &query, intake](const std::string& after) {
        engine_.ReopenDataQueryAfter(query, intake, after);
    };
    TRowSource& pages = *parts.sources.emplace_back(std::make_unique<TQueryPages>(
        query, intake.DataTable == "NV_PPDATA1" ? "PP_VALUE" : "ED_VALUE", pageRows,
        std::move(nextPage), [this](int64_t rows) { engine_.RowsFetched(rows); }));
    TRowSource& rows = readAhead ? readAhead_.Add(pages) : pages;
    auto queryRows = std::make_unique<TQueryRows>(engine_, rows, entry, intake, digits, rowMessage,
                                                  failure, rowsRead_);
    parts.queries.push_back(queryRows.get());
    parts.stages.push_back(std::move(queryRows));
    // Without a data interval there is no grid, and so no slot: the rows are
    // then taken as they come.
    if (intake.AddMissingRecords && intake.DataInterval != 0)
        parts.stages.push_back(std::make_unique<TSlotFill>(engine_, *parts.stages.back(), entry,
                                                           intake, start, Stop()));
    return *parts.stages.back();
}

TExportRun::TSensorEnd TExportRun::ReadSensorInto(TSource source, TDataList& series,
                                                  const TSiteRec& entry, const TIniRecord& intake,
                                                  TimeValue start, int32_t digits,
                                                  const char* rowMessage,
                                                  const char* failureMessage) {
    TOdbcQuery& query = source == TSource::Primary ? *primaryQuery_ : *secondaryQuery_;
    const std::string failure =
        FormatText(failureMessage, {AsciiUpper(entry.Site), AsciiUpper(entry.Sensor)});
    TReadingStages parts;
    TSeriesStream& readings =
        Readings(parts, source, query, entry, intake, start, digits, rowMessage, failure,
                 engine_.QueryPageRows() > 0 ? engine_.QueryPageRows() : MaxPageRows, false);
    // The last data time is that of the last row the series took.
    TSensorEnd end;
    TReading reading;
    while (readings.Next(reading)) {
        series.Append(reading.timeText, reading.value);
        if (!reading.key.empty()) {
            end.time = reading.time;
            end.key = reading.key;
        }
    }
    end.lastRow = parts.queries.front()->LastRowTime();
    return end;
}

TimeValue TExportRun::LastRowTime(const TSensorSeries& series) {
    TimeValue last = 0;
    for (const TQueryRows* rows : series.parts.queries)
        last = std::max(last, rows->LastRowTime());
    return last;
}

TExportRun::TSensorSeries& TExportRun::OpenSeries(const TSiteRec& entry, const TIniRecord& group,
                                                  TimeValue start, int sensors) {
    // Many queries stay open at once: each keeps a small block of rows, and
    // the drivers' pages together hold about PageRowBudget rows. Their rows
    // are read ahead once every query is open.
    constexpr size_t RowsPerBlock = 256;
    const int64_t pageRows = engine_.QueryPageRows() > 0
                                 ? engine_.QueryPageRows()
                                 : std::clamp<int64_t>(PageRowBudget / std::max(sensors, 1) /
                                                           (databases_.UseSecond ? 2 : 1),
                                                       MinPageRows, MaxPageRows);
    auto& series = *sensorSeries_.emplace_back(std::make_unique<TSensorSeries>());
    const auto open = [&](TSource source, std::unique_ptr<TOdbcQuery>& query,
                          const char* rowMessage, const char* failureMessage) -> TSeriesStream& {
        query = std::make_unique<TOdbcQuery>();
        query->SetMaxRowsPerBlock(RowsPerBlock);
        const std::string failure =
            FormatText(failureMessage, {AsciiUpper(entry.Site), AsciiUpper(entry.Sensor)});
        int32_t digits = 0;
        try {
            digits = RunDigits(source, entry.Site, entry.Sensor, group.DataTable);
        } catch (const TDatabaseError& error) {
            throw SensorFailure(failureMessage, entry, error.what());
        }
        return Readings(series.parts, source, *query, entry, group, start, digits, rowMessage,
                        failure, pageRows, true);
    };
    series.primary =
        &open(TSource::Primary, series.primaryQuery,
              "Primary database data for \"%p.%p\" at \"%p\", %p", PrimaryQueryFailedText);
    series.readings = series.primary;
    if (databases_.UseSecond) {
        // A secondary query that fails would leave values unrepaired for
        // good, since the start moves past them: the run fails instead.
        TSeriesStream& secondary =
            open(TSource::Secondary, series.secondaryQuery,
                 "Secondary database data for \"%p.%p\" at \"%p\", %p", SecondaryQueryFailedText);
        series.parts.stages.push_back(std::make_unique<TSecondaryRepair>(
            engine_, *series.primary, secondary, group.MissingData));
        series.readings = series.parts.stages.back().get();
    }
    return series;
}

std::unique_ptr<TDataList> TExportRun::ReadSensor(TSource source, const TSiteRec& entry,
                                                  const TIniRecord& intake, TimeValue start,
                                                  int32_t digits, const char* rowMessage,
                                                  const char* failureMessage, TSensorEnd* end) {
    auto series = std::make_unique<TDataList>();
    TSensorEnd read =
        ReadSensorInto(source, *series, entry, intake, start, digits, rowMessage, failureMessage);
    if (end != nullptr)
        *end = std::move(read);
    return series;
}

TExportResult TExportRun::Result() const {
    TExportResult result;
    result.OutputName = outputName_;
    result.FileOpened = openSucceeded_;
    result.RowsRead = rowsRead_;
    return result;
}
