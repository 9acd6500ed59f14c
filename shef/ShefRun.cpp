// TShefExport: the export run of a SHEF group, site by site.

#include "shef/ShefExport.h"

#include "odbc/DatabaseError.h"
#include "odbc/OdbcQuery.h"
#include "engine/ExportFailure.h"
#include "support/CalendarDateTime.h"
#include "support/Format.h"
#include "support/TextOps.h"
#include "support/TimeText.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace {

constexpr const char* DataMessage = "Data for \"%p.%p\" at \"%p\", %p";

// Frees the series of the current site on every way out of a run.
class SeriesRelease {
  public:
    explicit SeriesRelease(TExpdata& engine) : engine_(engine) {}
    ~SeriesRelease() {
        engine_.PrimarySeries.clear();
        engine_.SecondarySeries.clear();
    }
    SeriesRelease(const SeriesRelease&) = delete;
    SeriesRelease& operator=(const SeriesRelease&) = delete;

  private:
    TExpdata& engine_;
};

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
struct TShefExport::TRun {
    TRun(int group, const TIniRecord& record, const TShefRec& options, bool& dataExported)
        : group(group), record(record), aIntake(record), eIntake(record),
          rightDigits(options.RightDigits), dataExported(dataExported) {
        // Without a data interval there are no slots to fill: rows are taken as they come.
        aIntake.AddMissingRecords = record.AddMissingRecords && record.DataInterval != 0;
        // An .E series always has its slots, and "M" in those without data.
        eIntake.AddMissingRecords = true;
        eIntake.MissingData.assign(1, 'M');
    }

    int group;
    const TIniRecord& record;
    TIniRecord aIntake;
    TIniRecord eIntake;
    int32_t rightDigits;
    bool& dataExported;
    TOdbcQuery primary;
    TOdbcQuery secondary;
    // The start instant, from which the current site's slots are filled.
    TimeValue start = 0;
    // The latest data time so far.
    TimeValue last = 0;
};

bool TShefExport::RunShefExport(int group, std::string& outputName, bool& dataExported,
                                std::vector<std::string>& /*errors*/, bool& fileOpened) {
    engine_.ProcessMessages();
    TGroupStore& store = engine_.GroupStore();
    const TIniRecord record = store.GetGroup(group);
    TShefRec options = store.GetShefOptions(group);
    dataExported = false;
    KeptOpenName.clear();
    engine_.CurrentOutputName = record.OutputFile;
    engine_.OpenSucceeded = true;
    if (record.DataInterval == 0 && AsciiUpper(options.SHEFFormat) == ".E") {
        engine_.Post("Error 1309: Unable to export because data interval is not specified");
        return false;
    }
    if (options.SHEFFormat.empty()) {
        options.SHEFFormat.assign(".A");
        options.RightDigits = 2;
        store.PutShefOptions(options, group);
    }

    const SeriesRelease release(engine_);
    TRun run(group, record, options, dataExported);
    std::string latest;
    std::vector<std::string> lastTexts;
    try {
        TExpdata::CheckGroup(record);
        // Times are read under this group's own convention, never the last group's.
        SetUse24HourConvention(record.Use24Hour);
        engine_.BeginWritingPass();
        const bool aRun = options.SHEFFormat == ".A";
        run.last = ParseTimeText(record.Start, CurrentTime());
        const int totalSites = std::max(record.TotalSites, 0);
        lastTexts.resize(static_cast<size_t>(totalSites));
        const std::vector<TSiteList> sites = EntriesBySite(store.GetSiteList(group), totalSites);
        for (size_t n = 0; n < sites.size(); ++n) {
            const TSiteList& entries = sites[n];
            const int m = static_cast<int>(entries.size());
            run.start = ParseTimeText(record.Start, CurrentTime());
            engine_.PrimarySeries.clear();
            engine_.PrimarySeries.resize(entries.size());
            engine_.SecondarySeries.clear();
            engine_.SecondarySeries.resize(entries.size());
            for (int k = 0; k < m; ++k) {
                if (aRun) {
                    TakeInA(run, entries[static_cast<size_t>(k)], k);
                } else {
                    ExportE(run, entries[static_cast<size_t>(k)], lastTexts[n]);
                    latest = lastTexts[n];
                }
            }
            if (!aRun)
                continue;
            if (record.AlignData)
                BuildShefAlignedRows(group, entries, m, run.last);
            else
                BuildShefSequentialRows(group, entries, m, run.last);
            lastTexts[n] = FormatText("%j", {run.last});
            latest = lastTexts[n];
            const std::string site = entries.empty() ? std::string() : entries.front().Site;
            if (WriteShefA(site, group, lastTexts[n]) == TWriteStatus::Written)
                dataExported = true;
            engine_.PrimarySeries.clear();
            engine_.SecondarySeries.clear();
        }
        engine_.CommitOutput();
    } catch (...) {
        dataExported = false;
        engine_.FailRun(std::current_exception());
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
        if (run.last != 0 && run.last != ParseTimeText(record.Stop, CurrentTime()) &&
            !latest.empty()) {
            TIniRecord moved = store.GetGroup(group);
            moved.Start = latest;
            store.PutGroup(moved, group);
        }
    }
    outputName = engine_.CurrentOutputName;
    fileOpened = engine_.OpenSucceeded;
    return true;
}

void TShefExport::TakeInA(TRun& run, const TSiteRec& entry, int k) {
    engine_.DatabaseName = engine_.PrimaryDatabaseName;
    const size_t index = static_cast<size_t>(k);
    const int32_t digits = engine_.GetRightDigitsOr(entry.Site, entry.Sensor, run.rightDigits);
    auto& primary = engine_.PrimarySeries[index];
    primary = engine_.ReadSensor(run.primary, entry, run.group, run.aIntake, run.start, digits,
                                 DataMessage, "Error 1310: Database query failed for \"%p.%p\"");
    engine_.Post(FormatText("Total records retrieved for \"%p.%p\" - %p",
                            {entry.Site, entry.Sensor, std::to_string(primary->Count())}));
    if (!engine_.UseSecondDatabase)
        return;

    // A secondary query that fails would leave values unrepaired for good,
    // since the start moves past them: the run fails instead.
    engine_.DatabaseName = engine_.SecondaryDatabaseName;
    engine_.SecondarySeries[index] =
        engine_.ReadSensor(run.secondary, entry, run.group, run.aIntake, run.start,
                           engine_.GetRightDigitsOr(entry.Site, entry.Sensor, run.rightDigits),
                           "Secondary database data for \"%p.%p\" at \"%p\", %p",
                           "Error 1308: Secondary database query failed for \"%p.%p\"");
    engine_.MergeSecondary(k, "M");
    engine_.DatabaseName = engine_.PrimaryDatabaseName;
}

void TShefExport::ExportE(TRun& run, const TSiteRec& entry, std::string& lastText) {
    engine_.DatabaseName = engine_.PrimaryDatabaseName;
    const int32_t digits = engine_.GetRightDigitsOr(entry.Site, entry.Sensor, run.rightDigits);
    const std::string reason = engine_.TryOpenDataQuery(run.primary, entry.Site, run.group,
                                                        run.record.Start, entry.Sensor);
    engine_.RowTimes.Clear();
    engine_.RowTexts.Clear();
    series_.Clear();
    std::optional<double> lastTag;
    try {
        if (!reason.empty())
            throw TDatabaseError(reason);
        engine_.PreFillSeries(series_, entry.Site, entry.Sensor, run.eIntake, run.start);
        lastTag = engine_.ReadRows(run.primary, series_, entry, run.eIntake, digits, DataMessage);
    } catch (const TDatabaseError& error) {
        throw TExportFailure(TExportFailure::TKind::Complete,
                             FormatText("Error 1310: Database query failed for \"%p.%p\"",
                                        {AsciiUpper(entry.Site), AsciiUpper(entry.Sensor)}) +
                                 ": " + error.what());
    }
    engine_.RowTimes = series_.Times();
    engine_.RowTexts = series_.Values();
    if (lastTag)
        run.last = std::max(run.last, WholeSecond(*lastTag));
    lastText = FormatText("%j", {run.last});
    if (WriteShefE(entry.Site, entry.Sensor, run.group, lastText) == TWriteStatus::Written)
        run.dataExported = true;
}
