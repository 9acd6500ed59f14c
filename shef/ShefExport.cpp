// TShefExport: the export run of a SHEF group, site by site, and what its
// .E and .A writers share.

#include "shef/ShefExport.h"

#include "engine/ExportFailure.h"
#include "engine/GroupSettings.h"
#include "shef/ShefMessages.h"
#include "support/CalendarDateTime.h"
#include "support/Format.h"
#include "support/TextOps.h"
#include "support/TimeText.h"

#include <algorithm>
#include <exception>
#include <utility>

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
    explicit TSiteLoop(TExportRun& shefRun)
        : run(shefRun), aIntake(shefRun.Record()), eIntake(shefRun.Record()) {
        const TIniRecord& group = shefRun.Record();
        // Without a data interval there are no slots to fill: rows are taken as they come.
        aIntake.AddMissingRecords = group.AddMissingRecords && group.DataInterval != 0;
        // An .E series always has its slots, and "M" in those without data.
        eIntake.AddMissingRecords = true;
        eIntake.MissingData.assign(1, 'M');
        eRecipe.rowMessage = DataMessage;
        eRecipe.failureMessage = QueryFailedText;
        eRecipe.digits = [&shefRun](TExportRun::TSource source, const TSiteRec& entry) {
            const TRunDatabases& databases = shefRun.Databases();
            return shefRun.Queries().GetRightDigitsOr(
                source == TExportRun::TSource::Primary ? databases.Primary : databases.Secondary,
                entry.Site, entry.Sensor, shefRun.ShefOptions().RightDigits);
        };
        aRecipe = eRecipe;
        // A secondary query that fails would leave values unrepaired for
        // good, since the start moves past them: the run fails instead.
        aRecipe.secondary = true;
        aRecipe.missing.assign(1, 'M');
        aRecipe.keepPrimaryEnd = true;
    }

    TExportRun& run;
    TIniRecord aIntake;
    TIniRecord eIntake;
    TExportRun::TSeriesRecipe aRecipe;
    TExportRun::TSeriesRecipe eRecipe;
    // The open name carried from one message to the next, so that they go
    // on in the file that is open.
    std::string keptOpenName;
    bool dataExported = false;
    // The start instant, from which the current site's slots are filled.
    TimeValue start = 0;
    // The latest data time so far, and the exact key of each site's last text.
    TimeValue last = 0;
    TLastKey lastKey;
    // Each sensor and its latest row with a reading.
    std::vector<TExpdata::TSensorLastRow> sensorEnds;
    int siteSensor = 0;
    int siteSensors = 0;
};

TExportResult TShefExport::RunShefExport(int groupIndex, const TRunDatabases& databases) {
    engine_.Report().ProcessMessages();
    TExportRun run(engine_.GroupStore(), groupIndex, engine_.Queries(), engine_.Report(),
                   engine_.Options(), databases);
    TRunReport& report = run.Report();
    const TIniRecord& record = run.Record();
    const TShefRec& options = run.ShefOptions();
    // A negative interval gives no message either: its rows would be read,
    // none written, and the start moved past them.
    if (record.DataInterval <= 0 && AsciiUpper(options.SHEFFormat) == ".E") {
        report.Post(NoDataIntervalText);
        TExportResult refused = run.Result();
        refused.Ran = false;
        // Refused before its first step, the run opened no file.
        refused.FileOpened = false;
        return refused;
    }
    TSiteLoop loop(run);
    std::string latest;
    std::vector<std::string> lastTexts;
    try {
        CheckGroup(record);
        run.BeginWritingPass();
        const bool aRun = options.SHEFFormat == ".A";
        loop.last = ParseTimeText(record.Start, run.Now(), record.Use24Hour);
        const int totalSites = std::max(record.TotalSites, 0);
        lastTexts.resize(static_cast<size_t>(totalSites));
        const std::vector<TSiteList> sites = EntriesBySite(run.Sites(), totalSites);
        for (const TSiteList& entries : sites)
            loop.siteSensors += static_cast<int>(entries.size());
        for (size_t n = 0; n < sites.size(); ++n) {
            const TSiteList& entries = sites[n];
            loop.start = ParseTimeText(record.Start, run.Now(), record.Use24Hour);
            if (aRun) {
                ExportSiteA(loop, entries, lastTexts[n]);
                latest = lastTexts[n];
                continue;
            }
            for (const TSiteRec& entry : entries) {
                report.SiteSensorBegins(++loop.siteSensor, loop.siteSensors);
                ExportE(loop, entry, lastTexts[n]);
                latest = lastTexts[n];
            }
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
            groupIndex, record, latestTime, latest, loop.lastKey.KeyAt(latestTime),
            ParseTimeText(record.Start, run.Now(), record.Use24Hour), loop.sensorEnds);
    return result;
}

void TShefExport::ExportSiteA(TSiteLoop& loop, const TSiteList& entries, std::string& lastText) {
    TExportRun& run = loop.run;
    const TIniRecord& record = run.Record();
    const TShefRec& options = run.ShefOptions();
    const int m = static_cast<int>(entries.size());
    std::vector<TExportRun::TSensorSeries*> opened;
    std::vector<TSeriesStream*> readings;
    for (const TSiteRec& entry : entries) {
        run.Report().SiteSensorBegins(++loop.siteSensor, loop.siteSensors);
        opened.push_back(&run.OpenSeries(entry, loop.aIntake, loop.start, m, loop.aRecipe));
        readings.push_back(opened.back()->readings);
    }
    // Every lookup comes before the rows are read: the reading thread then
    // has the connections to itself.
    TOdbcConnection* database = run.Databases().Primary;
    const std::string site = entries.empty() ? std::string() : entries.front().Site;
    const std::string id = run.Queries().GetShefId(database, site);
    const std::string zone = ShefTimeZone(run, site);
    const std::string units = options.Metric ? "DUS" : "DUE";
    std::vector<std::string> codes;
    for (const TSiteRec& entry : entries)
        codes.push_back(run.Queries().GetShefPeCode(database, entry.Site, entry.Sensor));
    run.StartReading();

    std::string openName = loop.keptOpenName;
    int64_t records = 0;
    const auto write = [&](TimeValue t, std::string_view elements) {
        bool existed = false;
        if (run.OpenRecordFile(record.OutputFile, t, record.AppendFile, openName, existed) &&
            options.CustomHeader && !existed)
            WriteCustomHeader(run, options);
        WriteShefALine(run, id, t, elements, units, zone);
        ++records;
    };
    if (record.AlignData)
        AlignedRecordsA(run, readings, codes, write, loop.last);
    else
        SequentialRecordsA(run, readings, codes, write, loop.last);
    for (size_t k = 0; k < entries.size(); ++k) {
        const TSiteRec& entry = entries[k];
        const TExportRun::TSensorSeries& series = *opened[k];
        run.Report().Post(
            FormatText("Total records retrieved for \"%p.%p\" - %p",
                       {entry.Site, entry.Sensor, std::to_string(series.primary->Count())}));
        // The exact key of the last time, as the primary database gave it.
        if (series.primaryEnd->Time() == loop.last)
            loop.lastKey.Offer(loop.last, series.primaryEnd->Key());
        loop.sensorEnds.push_back({entry, TExportRun::LastRowTime(series)});
    }
    lastText = FormatText("%j", {loop.last}, record.Use24Hour);
    if (records == 0) {
        run.Report().Post(NoDataMessage(record.Start));
    } else {
        run.Report().Post(
            FormatText("Data exported to \"%p\", Last data: \"%p\"", {run.OutputName(), lastText}));
        loop.dataExported = true;
        if (!record.AppendFile)
            loop.keptOpenName = run.OutputName();
        else
            run.CloseOutputFile();
    }
    run.CloseSeries();
}

void TShefExport::ExportE(TSiteLoop& loop, const TSiteRec& entry, std::string& lastText) {
    TExportRun& run = loop.run;
    const TIniRecord& record = run.Record();
    const TShefRec& options = run.ShefOptions();
    TExportRun::TSensorSeries& series =
        run.OpenSeries(entry, loop.eIntake, loop.start, 1, loop.eRecipe);
    // Every lookup comes before the rows are read, as for .A.
    TOdbcConnection* database = run.Databases().Primary;
    TShefEHead head;
    head.station = AsciiUpper(run.Queries().GetShefId(database, entry.Site));
    head.element = AsciiUpper(run.Queries().GetShefPeCode(database, entry.Site, entry.Sensor));
    head.timeZone = ShefTimeZone(run, entry.Site);
    head.units.assign(options.Metric ? "DUS" : "DUE");
    run.StartReading();

    // The last data time is that of the last slot that took a row.
    TimeValue endTime = 0;
    std::string endKey;
    TReading reading;
    const auto next = [&series, &reading, &endTime, &endKey] {
        if (!series.readings->Next(reading))
            return false;
        if (!reading.key.empty()) {
            endTime = reading.time;
            endKey = reading.key;
        }
        return true;
    };
    const bool written = next();
    if (written) {
        head.first = reading.time;
        head.interval = ShefIntervalCode(record.DataInterval);
        std::string openName = loop.keptOpenName;
        bool existed = false;
        if (run.OpenRecordFile(record.OutputFile, head.first, record.AppendFile, openName,
                               existed) &&
            options.CustomHeader && !existed)
            WriteCustomHeader(run, options);
        TShefELines lines(head, [&run](const std::string& line) { run.WriteOutputLine(line); });
        do
            lines.Add(reading.value);
        while (next());
        lines.End();
    }
    loop.sensorEnds.push_back({entry, TExportRun::LastRowTime(series)});
    if (!endKey.empty()) {
        loop.last = std::max(loop.last, endTime);
        loop.lastKey.Offer(endTime, endKey);
    }
    lastText = FormatText("%j", {loop.last}, record.Use24Hour);
    if (!written) {
        run.Report().Post(NoDataMessage(record.Start));
    } else {
        run.Report().Post(
            FormatText("Data exported to \"%p\", Last data: \"%p\"", {run.OutputName(), lastText}));
        loop.dataExported = true;
        if (run.FileIsOpen())
            loop.keptOpenName = run.OutputName();
    }
    run.CloseSeries();
}

TShefInterval TShefExport::ShefIntervalCode(int32_t seconds) {
    int32_t h = 0;
    int32_t m = 0;
    int32_t s = 0;
    SecondsToHms(seconds, h, m, s);
    TShefInterval code;
    // Minutes are "N": to a SHEF decoder "M" means months.
    if (m == 0 && s == 0 && h > 0) {
        code.letter.assign(1, 'H');
        code.count = h;
    } else if (s == 0 && m > 0) {
        code.letter.assign(1, 'N');
        code.count = h * 60 + m;
    } else if (s > 0) {
        code.letter.assign(1, 'S');
        code.count = h * 3600 + m * 60 + s;
    }
    return code;
}

std::string TShefExport::ShefTimeZone(const TExportRun& run, const std::string& site) {
    std::string zone = run.Queries().GetTimeZoneCode(run.Databases().Primary, site);
    if (zone.empty())
        zone = run.ShefOptions().TimeZone;
    // Options that never went through the settings file hold no zone: theirs is "Z".
    if (zone.empty())
        zone.assign(1, 'Z');
    return zone;
}

void TShefExport::WriteCustomHeader(TExportRun& run, const TShefRec& options) {
    if (!options.CustomText1.empty())
        run.WriteOutputLine(options.CustomText1);
    if (!options.CustomText2.empty())
        run.WriteOutputLine(options.CustomText2);
}
