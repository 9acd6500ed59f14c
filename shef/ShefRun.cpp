// TShefExport: the export run of a SHEF group, site by site.

#include "shef/ShefExport.h"

#include "engine/ExportFailure.h"
#include "engine/Messages.h"
#include "odbc/DatabaseError.h"
#include "support/Format.h"
#include "support/TextOps.h"
#include "support/TimeText.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace {

constexpr const char* DataMessage = "Data for \"%p.%p\" at \"%p\", %p";

// The site list's entries by site number 1 to sites, each in list order.
std::vector<TSiteList> EntriesBySite(const TSiteList& list, int sites) {
    std::vector<TSiteList> bySite(static_cast<size_t>(sites));
    for (const TSiteRec& entry : list) {
        if (entry.SiteNumber >= 1 && entry.SiteNumber <= sites)
            bySite[static_cast<size_t>(entry.SiteNumber - 1)].push_back(entry);
    }
    return bySite;
}

} // namespace

// What one run keeps from site to site.
struct TShefExport::TSiteLoop {
    TSiteLoop(TShefRun& shefRun, const TIniRecord& group, const TShefRec& options)
        : run(shefRun), record(group), aIntake(group), eIntake(group),
          rightDigits(options.RightDigits) {
        // Without a data interval there are no slots to fill: rows are taken as they come.
        aIntake.AddMissingRecords = group.AddMissingRecords && group.DataInterval != 0;
        // An .E series always has its slots, and "M" in those without data.
        eIntake.AddMissingRecords = true;
        eIntake.MissingData.assign(1, 'M');
    }

    TShefRun& run;
    const TIniRecord& record;
    TIniRecord aIntake;
    TIniRecord eIntake;
    int32_t rightDigits;
    bool dataExported = false;
    // The start instant, from which the current site's slots are filled.
    TimeValue start = 0;
    // The latest data time so far.
    TimeValue last = 0;
    // The series of the current .E message.
    TDataList series;
    // Where the last data rows of the current site's sensors stand, and
    // the exact key of each site's last text.
    std::vector<TExportRun::TSensorEnd> siteEnds;
    TLastKey lastKey;
    // Each sensor and its latest row with a reading.
    std::vector<TExpdata::TSensorLastRow> sensorEnds;
};

TExportResult TShefExport::RunShefExport(int group, const TRunDatabases& databases) {
    engine_.ProcessMessages();
    TShefRun run(engine_, group, databases);
    const TIniRecord& record = run.Record();
    const TShefRec& options = run.ShefOptions();
    if (record.DataInterval == 0 && AsciiUpper(options.SHEFFormat) == ".E") {
        engine_.Post(NoDataIntervalText);
        TExportResult refused = run.Result();
        refused.Ran = false;
        // Refused before its first step, the run opened no file.
        refused.FileOpened = false;
        return refused;
    }
    TSiteLoop loop(run, record, options);
    std::string latest;
    std::vector<std::string> lastTexts;
    try {
        TExpdata::CheckGroup(record);
        run.BeginWritingPass();
        const bool aRun = options.SHEFFormat == ".A";
        loop.last = ParseTimeText(record.Start, run.Now(), record.Use24Hour);
        const int totalSites = std::max(record.TotalSites, 0);
        lastTexts.resize(static_cast<size_t>(totalSites));
        const std::vector<TSiteList> sites = EntriesBySite(run.Sites(), totalSites);
        int siteSensors = 0;
        for (const TSiteList& entries : sites)
            siteSensors += static_cast<int>(entries.size());
        int siteSensor = 0;
        for (size_t n = 0; n < sites.size(); ++n) {
            const TSiteList& entries = sites[n];
            const int m = static_cast<int>(entries.size());
            loop.start = ParseTimeText(record.Start, run.Now(), record.Use24Hour);
            loop.siteEnds.clear();
            run.PrimarySeries.clear();
            run.PrimarySeries.resize(entries.size());
            run.SecondarySeries.clear();
            run.SecondarySeries.resize(entries.size());
            for (int k = 0; k < m; ++k) {
                engine_.SiteSensorBegins(++siteSensor, siteSensors);
                if (aRun) {
                    TakeInA(loop, entries[static_cast<size_t>(k)], k);
                } else {
                    ExportE(loop, entries[static_cast<size_t>(k)], lastTexts[n]);
                    latest = lastTexts[n];
                }
            }
            if (!aRun)
                continue;
            if (record.AlignData)
                BuildShefAlignedRows(run, entries, m, loop.last);
            else
                BuildShefSequentialRows(run, entries, m, loop.last);
            lastTexts[n] = FormatText("%j", {loop.last}, record.Use24Hour);
            latest = lastTexts[n];
            for (const TExportRun::TSensorEnd& end : loop.siteEnds) {
                if (end.time == loop.last)
                    loop.lastKey.Offer(end.time, end.key);
            }
            const std::string site = entries.empty() ? std::string() : entries.front().Site;
            if (WriteShefA(run, site, lastTexts[n]) == TWriteStatus::Written)
                loop.dataExported = true;
            run.PrimarySeries.clear();
            run.SecondarySeries.clear();
        }
        run.CommitOutput();
    } catch (...) {
        return run.FailedResult(std::current_exception());
    }

    TimeValue latestTime = 0;
    if (!record.SkipTimeUpdate && record.TotalSites > 0) {
        ScanText(latest, "%j", {&latestTime});
        for (const std::string& text : lastTexts) {
            TimeValue t = 0;
            if (ScanText(text, "%j", {&t}) && t > latestTime) {
                latest = text;
                latestTime = t;
            }
        }
    }
    TExportResult result = run.Result();
    result.DataExported = loop.dataExported;
    // A run in which no site-sensor gave a last data text keeps its start;
    // a last data time at the stop, or at the second the run began, moves it
    // like any other, so that the next export does not write it again.
    if (!record.SkipTimeUpdate && record.TotalSites > 0 && latestTime != 0 && !latest.empty())
        result.Lags = engine_.MoveStart(
            group, record, latestTime, latest, loop.lastKey.KeyAt(latestTime),
            ParseTimeText(record.Start, run.Now(), record.Use24Hour), loop.sensorEnds);
    return result;
}

void TShefExport::TakeInA(TSiteLoop& loop, const TSiteRec& entry, int k) {
    using TSource = TExportRun::TSource;
    TShefRun& run = loop.run;
    const TRunDatabases& databases = run.Databases();
    const size_t index = static_cast<size_t>(k);
    const int32_t digits = Digits(databases.Primary, entry, loop.rightDigits, QueryFailedText);
    auto& primary = run.PrimarySeries[index];
    TExportRun::TSensorEnd& end = loop.siteEnds.emplace_back();
    primary = run.ReadSensor(TSource::Primary, entry, loop.aIntake, loop.start, digits, DataMessage,
                             QueryFailedText, &end);
    loop.sensorEnds.push_back({entry, end.lastRow});
    engine_.Post(FormatText("Total records retrieved for \"%p.%p\" - %p",
                            {entry.Site, entry.Sensor, std::to_string(primary->Count())}));
    if (!databases.UseSecond)
        return;

    // A secondary query that fails would leave values unrepaired for good,
    // since the start moves past them: the run fails instead.
    TExportRun::TSensorEnd secondaryEnd;
    run.SecondarySeries[index] = run.ReadSensor(
        TSource::Secondary, entry, loop.aIntake, loop.start,
        Digits(databases.Secondary, entry, loop.rightDigits, SecondaryQueryFailedText),
        "Secondary database data for \"%p.%p\" at \"%p\", %p", SecondaryQueryFailedText,
        &secondaryEnd);
    loop.sensorEnds.back().lastRow = std::max(end.lastRow, secondaryEnd.lastRow);
    run.MergeSecondary(k, "M");
}

void TShefExport::ExportE(TSiteLoop& loop, const TSiteRec& entry, std::string& lastText) {
    TShefRun& run = loop.run;
    const int32_t digits =
        Digits(run.Databases().Primary, entry, loop.rightDigits, QueryFailedText);
    run.RowTimes.Clear();
    run.RowTexts.Clear();
    loop.series.Clear();
    const TExportRun::TSensorEnd end =
        run.ReadSensorInto(TExportRun::TSource::Primary, loop.series, entry, loop.eIntake,
                           loop.start, digits, DataMessage, QueryFailedText);
    loop.sensorEnds.push_back({entry, end.lastRow});
    run.RowTimes = loop.series.Times();
    run.RowTexts = loop.series.Values();
    if (!end.key.empty()) {
        loop.last = std::max(loop.last, end.time);
        loop.lastKey.Offer(end.time, end.key);
    }
    lastText = FormatText("%j", {loop.last}, loop.record.Use24Hour);
    if (WriteShefE(run, entry.Site, entry.Sensor, lastText) == TWriteStatus::Written)
        loop.dataExported = true;
}

int32_t TShefExport::Digits(TOdbcConnection* database, const TSiteRec& entry, int32_t fallback,
                            const char* failureMessage) {
    // A lookup that fails would change the numbers' format without a word.
    try {
        return engine_.GetRightDigitsOr(database, entry.Site, entry.Sensor, fallback);
    } catch (const TDatabaseError& error) {
        throw TExportRun::SensorFailure(failureMessage, entry, error.what());
    }
}
