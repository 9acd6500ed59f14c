// TShefExport: the export run of a SHEF group, site by site.

#include "shef/ShefExport.h"

#include "engine/ExportFailure.h"
#include "engine/Messages.h"
#include "support/CalendarDateTime.h"
#include "support/Format.h"
#include "support/TextOps.h"
#include "support/TimeText.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace {

constexpr const char* DataMessage = "Data for \"%p.%p\" at \"%p\", %p";

// A TIME_TAG to the whole second, the fraction dropped.
TimeValue WholeSecond(double dateTime) {
    TDateTimeFields fields = DecodeCalendarDateTime(dateTime);
    fields.millisecond = 0;
    return DateTimeToTimeValue(EncodeCalendarDateTime(fields));
}

// The site list's entries by site number 1 to sites, each in list order.
std::vector<TSiteList> EntriesBySite(const TSiteListPtr& list, int sites) {
    std::vector<TSiteList> bySite(static_cast<size_t>(sites));
    if (list) {
        for (const TSiteRec& entry : *list) {
            if (entry.SiteNumber >= 1 && entry.SiteNumber <= sites)
                bySite[static_cast<size_t>(entry.SiteNumber - 1)].push_back(entry);
        }
    }
    return bySite;
}

} // namespace

// What one run keeps from site to site.
struct TShefExport::TSiteLoop {
    TSiteLoop(TShefRun& run, const TIniRecord& record, const TShefRec& options)
        : run(run), record(record), aIntake(record), eIntake(record),
          rightDigits(options.RightDigits) {
        // Without a data interval there are no slots to fill: rows are taken as they come.
        aIntake.AddMissingRecords = record.AddMissingRecords && record.DataInterval != 0;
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
};

TExportResult TShefExport::RunShefExport(int group, const TRunDatabases& databases) {
    engine_.ProcessMessages();
    TGroupStore& store = engine_.GroupStore();
    const TIniRecord record = store.GetGroup(group);
    TShefRec options = store.GetShefOptions(group);
    TShefRun run(engine_, group, databases);
    if (record.DataInterval == 0 && AsciiUpper(options.SHEFFormat) == ".E") {
        engine_.Post(NoDataIntervalText);
        TExportResult refused = run.Result();
        refused.Ran = false;
        // Refused before its first step, the run opened no file.
        refused.FileOpened = false;
        return refused;
    }
    if (options.SHEFFormat.empty()) {
        options.SHEFFormat.assign(".A");
        options.RightDigits = 2;
        store.PutShefOptions(options, group);
    }

    TSiteLoop loop(run, record, options);
    std::string latest;
    std::vector<std::string> lastTexts;
    try {
        TExpdata::CheckGroup(record);
        // Times are read under this group's own convention, never the last group's.
        SetUse24HourConvention(record.Use24Hour);
        run.BeginWritingPass();
        const bool aRun = options.SHEFFormat == ".A";
        loop.last = ParseTimeText(record.Start, CurrentTime());
        const int totalSites = std::max(record.TotalSites, 0);
        lastTexts.resize(static_cast<size_t>(totalSites));
        const std::vector<TSiteList> sites = EntriesBySite(store.GetSiteList(group), totalSites);
        int siteSensors = 0;
        for (const TSiteList& entries : sites)
            siteSensors += static_cast<int>(entries.size());
        int siteSensor = 0;
        for (size_t n = 0; n < sites.size(); ++n) {
            const TSiteList& entries = sites[n];
            const int m = static_cast<int>(entries.size());
            loop.start = ParseTimeText(record.Start, CurrentTime());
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
            lastTexts[n] = FormatText("%j", {loop.last});
            latest = lastTexts[n];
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

    if (!record.SkipTimeUpdate && record.TotalSites > 0) {
        TimeValue latestTime = 0;
        ScanText(latest, "%j", {&latestTime});
        for (const std::string& text : lastTexts) {
            TimeValue t = 0;
            if (ScanText(text, "%j", {&t}) && t > latestTime) {
                latest = text;
                latestTime = t;
            }
        }
        // A run in which no site-sensor gave a last data text keeps its start.
        if (loop.last != 0 && loop.last != ParseTimeText(record.Stop, CurrentTime()) &&
            !latest.empty()) {
            TIniRecord moved = store.GetGroup(group);
            moved.Start = latest;
            store.PutGroup(moved, group);
        }
    }
    TExportResult result = run.Result();
    result.DataExported = loop.dataExported;
    return result;
}

void TShefExport::TakeInA(TSiteLoop& loop, const TSiteRec& entry, int k) {
    using TSource = TExportRun::TSource;
    TShefRun& run = loop.run;
    const TRunDatabases& databases = run.Databases();
    const size_t index = static_cast<size_t>(k);
    const int32_t digits =
        engine_.GetRightDigitsOr(databases.Primary, entry.Site, entry.Sensor, loop.rightDigits);
    auto& primary = run.PrimarySeries[index];
    primary = run.ReadSensor(TSource::Primary, entry, loop.aIntake, loop.start, digits, DataMessage,
                             QueryFailedText);
    engine_.Post(FormatText("Total records retrieved for \"%p.%p\" - %p",
                            {entry.Site, entry.Sensor, std::to_string(primary->Count())}));
    if (!databases.UseSecond)
        return;

    // A secondary query that fails would leave values unrepaired for good,
    // since the start moves past them: the run fails instead.
    run.SecondarySeries[index] = run.ReadSensor(
        TSource::Secondary, entry, loop.aIntake, loop.start,
        engine_.GetRightDigitsOr(databases.Secondary, entry.Site, entry.Sensor, loop.rightDigits),
        "Secondary database data for \"%p.%p\" at \"%p\", %p", SecondaryQueryFailedText);
    run.MergeSecondary(k, "M");
}

void TShefExport::ExportE(TSiteLoop& loop, const TSiteRec& entry, std::string& lastText) {
    TShefRun& run = loop.run;
    const int32_t digits = engine_.GetRightDigitsOr(run.Databases().Primary, entry.Site,
                                                    entry.Sensor, loop.rightDigits);
    run.RowTimes.Clear();
    run.RowTexts.Clear();
    loop.series.Clear();
    const std::optional<double> lastTag =
        run.ReadSensorInto(TExportRun::TSource::Primary, loop.series, entry, loop.eIntake,
                           loop.start, digits, DataMessage, QueryFailedText);
    run.RowTimes = loop.series.Times();
    run.RowTexts = loop.series.Values();
    if (lastTag)
        loop.last = std::max(loop.last, WholeSecond(*lastTag));
    lastText = FormatText("%j", {loop.last});
    if (WriteShefE(run, entry.Site, entry.Sensor, lastText) == TWriteStatus::Written)
        loop.dataExported = true;
}
