// TExportRun: the run's queries, and reading the series of its sensors.

#include "engine/ExportRun.h"

#include "engine/GroupSettings.h"
#include "engine/Messages.h"
#include "engine/OutputPath.h"
#include "engine/RowSource.h"
#include "engine/SecondaryRepair.h"
#include "engine/SlotFill.h"
#include "odbc/DatabaseError.h"
#include "odbc/OdbcQuery.h"
#include "support/Format.h"
#include "support/TextOps.h"

#include <algorithm>

namespace {

// The rows that the drivers hold for the run's open queries, shared among
// them, and the bounds of one query's page.
constexpr int64_t PageRowBudget = 50000;
// These bounds apply to the computed page: 100 sensors would give 500 rows each, raised to 1000,
// and one sensor alone gets 50000.
constexpr int64_t MinPageRows = 1000;
constexpr int64_t MaxPageRows = 50000;

} // namespace

namespace {

// These are the ASCII options stored for the group's own format, with the writing defaults filled
// in.
TASCIIRec WritingOptions(const TGroupStore& store, int groupIndex) {
    TASCIIRec options = store.GetAsciiOptions(groupIndex, store.GetGroup(groupIndex).Format);
    FillWritingDefaults(options);
    return options;
}

// Options of a group that never went through the settings file have no
// format: theirs is ".A" with two decimals.
TShefRec ShefRunOptions(const TGroupStore& store, int groupIndex) {
    TShefRec options = store.GetShefOptions(groupIndex);
    if (options.SHEFFormat.empty()) {
        options.SHEFFormat.assign(".A");
        options.RightDigits = 2;
    }
    return options;
}

// A group with no stored site list runs with no sensors instead of failing.
TSiteList SitesOf(const TGroupStore& store, int groupIndex) {
    const TSiteListPtr sites = store.GetSiteList(groupIndex);
    return sites ? *sites : TSiteList{};
}

} // namespace

// Everything the run reads from the store is copied here, and the clock is read once. Later
// changes to the store leave the run as it began.
TExportRun::TExportRun(const TGroupStore& store, int groupIndex, TDataQueries& queries,
                       TRunReport& report, const TEngineOptions& options, TRunDatabases databases)
    : queries_(queries), report_(report), options_(options), record_(store.GetGroup(groupIndex)),
      ascii_(WritingOptions(store, groupIndex)), shef_(ShefRunOptions(store, groupIndex)),
      sites_(SitesOf(store, groupIndex)), databases_(databases), now_(CurrentTime()),
      readAhead_(std::in_place), outputName_(OutputPathIn(options.HomeFolder, record_.OutputFile)) {
    // The journal gets the engine's undo log so that file changes of the run are announced there.
    journal_.SetUndoLog(options.UndoLog);
}

TExportRun::~TExportRun() = default;

// The stop is computed on first use and then cached, so every query and record shares one end.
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
    // The connection is part of the key, so primary and secondary decimals are cached apart. A
    // lookup that throws caches nothing.
    const auto key = std::make_tuple(database, site, sensor, table);
    auto found = runDigits_.find(key);
    if (found == runDigits_.end())
        found =
            runDigits_.emplace(key, queries_.GetRightDigits(database, site, sensor, table)).first;
    return found->second;
}

void TExportRun::OpenDataQuery(TOdbcQuery& query, TSource source, const TSiteRec& entry,
                               const TIniRecord& intake, const std::string& failure) {
    report_.ProcessMessages();
    const std::string reason = queries_.TryOpenDataQuery(query, DatabaseOf(source), entry.Site,
                                                         entry.Sensor, intake, now_);
    // The reason is escaped before it joins the failure text, so control characters from the
    // driver cannot break the status line.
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
                                    const std::string& failure, int64_t pageRows) {
    // The page size is set before the query opens so that its first page has that size too.
    query.SetMaxRows(static_cast<size_t>(pageRows));
    OpenDataQuery(query, source, entry, intake, failure);
    // intake is captured by copy, so later pages can be requested after the caller's record is
    // gone; query is owned by the series and outlives the reading.
    auto nextPage = [this, &query, intake](const std::string& after) {
        queries_.ReopenDataQueryAfter(query, intake, after);
    };
    // NV_PPDATA1 rows carry their value in PP_VALUE, every other table in ED_VALUE. Each fetch
    // reports its row count.
    TRowSource& pages = *parts.sources.emplace_back(std::make_unique<TQueryPages>(
        query, intake.DataTable == "NV_PPDATA1" ? "PP_VALUE" : "ED_VALUE", pageRows,
        std::move(nextPage), [this](int64_t rows) { report_.RowsFetched(rows); }));
    // The rows stage reads the pages through the read-ahead, which fetches them on its thread once
    // StartReading runs.
    TRowSource& rows = readAhead_->Add(pages);
    auto queryRows = std::make_unique<TQueryRows>(report_, rows, entry, intake, digits, rowMessage,
                                                  failure, rowsRead_);
    // Keeping a pointer to each TQueryRows lets LastRowTime find the sensor's latest row after the
    // stages have wrapped it.
    parts.queries.push_back(queryRows.get());
    parts.stages.push_back(std::move(queryRows));
    // Without a data interval there is no grid, and so no slot: the rows are
    // then taken as they come.
    if (intake.AddMissingRecords && intake.DataInterval != 0)
        parts.stages.push_back(std::make_unique<TSlotFill>(report_, *parts.stages.back(), entry,
                                                           intake, start, Stop()));
    // The last stage is the one to read: the slot filler when one was added, otherwise the query's
    // rows.
    return *parts.stages.back();
}

TimeValue TExportRun::LastRowTime(const TSensorSeries& series) {
    TimeValue last = 0;
    // The result is the maximum over the sensor's queries, so one with rows and one without still
    // gives the former's time.
    for (const TQueryRows* rows : series.parts.queries)
        last = std::max(last, rows->LastRowTime());
    return last;
}

TExportRun::TSensorSeries& TExportRun::OpenSeries(const TSiteRec& entry, const TIniRecord& group,
                                                  TimeValue start, int sensors) {
    TSeriesRecipe recipe;
    recipe.rowMessage = "Primary database data for \"%p.%p\" at \"%p\", %p";
    recipe.failureMessage = PrimaryQueryFailedText;
    recipe.secondary = true;
    recipe.missing = group.MissingData;
    // group is captured by reference; this is safe to use only while OpenSeries runs, which is
    // when open calls it.
    recipe.digits = [this, &group](TSource source, const TSiteRec& sensor) {
        return RunDigits(source, sensor.Site, sensor.Sensor, group.DataTable);
    };
    return OpenSeries(entry, group, start, sensors, recipe);
}

TExportRun::TSensorSeries& TExportRun::OpenSeries(const TSiteRec& entry, const TIniRecord& intake,
                                                  TimeValue start, int sensors,
                                                  const TSeriesRecipe& recipe) {
    // Many queries stay open at once: each keeps a small block of rows, and
    // the drivers' pages together hold about PageRowBudget rows. Their rows
    // are read ahead once every query is open.
    constexpr size_t RowsPerBlock = 256;
    // Secondary repair needs both the recipe's consent and a run that uses the second database.
    const bool secondary = recipe.secondary && databases_.UseSecond;
    // With no page size set, the budget is shared out. For example, 20 sensors with secondary
    // queries get 50000 / 20 / 2 = 1250 rows a page.
    const int64_t pageRows =
        options_.QueryPageRows > 0
            ? options_.QueryPageRows
            : std::clamp<int64_t>(PageRowBudget / std::max(sensors, 1) / (secondary ? 2 : 1),
                                  MinPageRows, MaxPageRows);
    // The run owns the series, so the reference given back stays valid until CloseSeries.
    auto& series = *sensorSeries_.emplace_back(std::make_unique<TSensorSeries>());
    const auto open = [&](TSource source, std::unique_ptr<TOdbcQuery>& query,
                          const char* rowMessage, const char* failureMessage) -> TSeriesStream& {
        query = std::make_unique<TOdbcQuery>();
        query->SetMaxRowsPerBlock(RowsPerBlock);
        const std::string failure =
            FormatText(failureMessage, {AsciiUpper(entry.Site), AsciiUpper(entry.Sensor)});
        int32_t digits = 0;
        // Only a TDatabaseError is recast as this sensor's failure; other exceptions pass up
        // unchanged.
        try {
            digits = recipe.digits(source, entry);
        } catch (const TDatabaseError& error) {
            throw SensorFailure(failureMessage, entry, error.what());
        }
        return Readings(series.parts, source, *query, entry, intake, start, digits, rowMessage,
                        failure, pageRows);
    };
    // The primary query opens first, which keeps it first in parts.queries.
    series.primary =
        &open(TSource::Primary, series.primaryQuery, recipe.rowMessage, recipe.failureMessage);
    series.readings = series.primary;
    // The end tracker wraps the primary stream, while primary still points at the unwrapped
    // readings.
    if (recipe.keepPrimaryEnd) {
        auto end = std::make_unique<TLastDataRow>(*series.primary);
        series.primaryEnd = end.get();
        series.readings = series.parts.stages.emplace_back(std::move(end)).get();
    }
    if (secondary) {
        // A secondary query that fails would leave values unrepaired for
        // good, since the start moves past them: the run fails instead.
        TSeriesStream& secondaryReadings =
            open(TSource::Secondary, series.secondaryQuery,
                 "Secondary database data for \"%p.%p\" at \"%p\", %p", SecondaryQueryFailedText);
        // The repair wraps whatever readings are current, the end tracker included, and fills them
        // from the secondary stream.
        series.parts.stages.push_back(std::make_unique<TSecondaryRepair>(
            report_, *series.readings, secondaryReadings, recipe.missing));
        series.readings = series.parts.stages.back().get();
    }
    return series;
}

void TExportRun::CloseSeries() {
    // The read-ahead is destroyed first so that its thread stops before the queries it reads are
    // freed. A fresh one is then made for the next series.
    readAhead_.reset();
    sensorSeries_.clear();
    readAhead_.emplace();
}

TExportResult TExportRun::Result() const {
    // Ran stays true and DataExported false here; RunExport sets the latter from the write status.
    TExportResult result;
    result.OutputName = outputName_;
    result.FileOpened = openSucceeded_;
    result.RowsRead = rowsRead_;
    return result;
}
