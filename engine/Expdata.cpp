/*
 * Runs one group's export through a TExportRun and then moves the group's start to the run's last
 * data time. RunExport opens every sensor's queries before any row is read, then starts the
 * read-ahead thread. It writes the records, drains the leftover rows, commits the output and
 * collects each sensor's last row time. Any exception inside the try ends in FailedResult, which
 * returns before the start can move. MoveStart writes the new start into the group store and posts
 * the sensors left behind. OpenDataQuery opens one query of a stored group, with a start text that
 * overrides the stored one.
 */
#include "engine/Expdata.h"

#include "engine/ExportRun.h"
#include "engine/GroupSettings.h"
#include "engine/Messages.h"
#include "engine/SeriesStream.h"
#include "odbc/OdbcQuery.h"
#include "settings/IniValues.h"
#include "support/Format.h"
#include "support/TextOps.h"
#include "support/TimeText.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

TExportResult TExpdata::RunExport(int groupIndex, const TRunDatabases& databases) {
    report_.ProcessMessages();
    TExportRun run(groupStore_, groupIndex, queries_, report_, options_, databases);
    const TIniRecord& record = run.Record();
    const TSiteList& sites = run.Sites();
    // These are declared outside the try so that MoveStart can use them after a run that did not
    // throw. When WriteSeriesRecords gives 0, last stays 0 and the start is not moved.
    TimeValue last = 0;
    TimeValue start = 0;
    std::string lastText;
    std::vector<TSensorLastRow> sensorEnds;
    TWriteStatus status = TWriteStatus::NoData;
    try {
        CheckGroup(record);
        const TASCIIRec& options = run.AsciiOptions();
        const std::string separator = SeparatorText(options);
        const bool mike11 = record.Format == "MIKE11";
        std::string columnLabels;
        // Column labels are built only when header text or a top header is asked for, and never
        // for MIKE11.
        if ((options.HeaderText || options.HeaderPos == "TOP") && !mike11)
            columnLabels = run.SiteSensorLabels(sites);
        if (options.OutputHeader)
            run.BeginHeaderValues();
        // The start text is read against the run's own clock and the group's 24-hour convention,
        // so the window runs from start to the run's fixed Stop.
        start = ParseTimeText(record.Start, run.Now(), record.Use24Hour);
        report_.WindowBegins(start, run.Stop());

        // Every sensor's queries are opened first; their rows are then read
        // as the records are written, so that a run holds a few rows of each
        // sensor however long its window is.
        const int n = static_cast<int>(sites.size());
        std::vector<TExportRun::TSensorSeries*> opened;
        std::vector<TSeriesStream*> readings;
        for (int k = 0; k < n; ++k) {
            report_.SiteSensorBegins(k + 1, n);
            const TSiteRec& entry = sites[static_cast<size_t>(k)];
            // Passing n lets OpenSeries split the page-row budget among all the sensors. The
            // pointer stays valid because the run owns each series until CloseSeries.
            opened.push_back(&run.OpenSeries(entry, record, start, n));
            readings.push_back(opened.back()->readings);

            // Header lookups use the databases, so they must come before StartReading hands the
            // connections to the reading thread.
            if (options.OutputHeader)
                run.ReadHeaderValues(entry);
        }

        run.StartReading();
        run.BeginRecords(columnLabels);
        last = run.WriteSeriesRecords(readings, separator);
        // Rows after the last record are still read: they may be error data
        // to report, and every row read counts.
        TReading rest;
        // Each stream is drained to its end; the records themselves may stop before it.
        for (TSeriesStream* series : readings) {
            while (series->Next(rest)) {
            }
        }
        for (int k = 0; k < n; ++k) {
            const TSiteRec& entry = sites[static_cast<size_t>(k)];
            // The count is that of the primary readings, before any secondary repair.
            report_.Post(
                FormatText("Total records retrieved for \"%p.%p\" - %p",
                           {entry.Site, entry.Sensor,
                            std::to_string(opened[static_cast<size_t>(k)]->primary->Count())}));
        }
        // This same text becomes the group's new Start in MoveStart.
        lastText = FormatText("%j", {last}, record.Use24Hour);
        status = run.EndRecords(lastText);
        // Output is committed only after every record and the ending are written; a throw before
        // this puts the files back in FailedResult.
        run.CommitOutput();
        // LastRowTime takes the latest row over all of a sensor's queries, the secondary one
        // included.
        for (int k = 0; k < n; ++k)
            sensorEnds.push_back({sites[static_cast<size_t>(k)],
                                  TExportRun::LastRowTime(*opened[static_cast<size_t>(k)])});
    } catch (...) {
        return run.FailedResult(std::current_exception());
    }
    TExportResult result = run.Result();
    result.DataExported = status == TWriteStatus::Written;
    // The start moves only when the group does not skip time updates and a last time was found.
    if (!record.SkipTimeUpdate && last != 0)
        result.Lags =
            MoveStart(groupIndex, record, last, lastText, run.LastKeyAt(last), start, sensorEnds);
    return result;
}

std::vector<TSensorLag> TExpdata::MoveStart(int groupIndex, const TIniRecord& record,
                                            TimeValue last, const std::string& lastText,
                                            const std::string& key, TimeValue start,
                                            const std::vector<TSensorLastRow>& sensorEnds) {
    // The group is read fresh from the store, so only Start and StartKey change. Other settings
    // edited during the run are kept; record is the run's snapshot, used for comparisons.
    TIniRecord moved = groupStore_.GetGroup(groupIndex);
    // A start that stays where it was keeps its exact key.
    if (!(key.empty() && lastText == record.Start))
        moved.StartKey = key;
    moved.Start = lastText;
    groupStore_.PutGroup(moved, groupIndex);
    // The start is still written when the window did not advance, but no lag is reported.
    if (last <= start)
        return {};
    // Readings of a sensor that arrive later than the group's newest ones
    // fall before the next window: the operator is told, a sensor at a time.
    const int64_t allowed = record.DataInterval != 0
                                ? std::llabs(static_cast<int64_t>(record.DataInterval))
                                : int64_t{3600};
    std::vector<TSensorLag> lags;
    for (const auto& [entry, lastRow] : sensorEnds) {
        // A sensor with no row is measured from the window's start: with last = start + 7200 and
        // an allowance of 3600, behind is 7200, and it is posted as silent.
        const int64_t behind = static_cast<int64_t>(last) - (lastRow != 0 ? lastRow : start);
        if (behind <= allowed)
            continue;
        lags.push_back({entry.Site, entry.Sensor, lastRow, behind});
        if (lastRow != 0)
            report_.Post(FormatText(SensorLagsText, {lastText, std::to_string(behind), entry.Site,
                                                     entry.Sensor, FormatText("%j", {lastRow})}));
        else
            report_.Post(FormatText(
                SensorSilentText, {lastText, entry.Site, entry.Sensor, FormatText("%j", {start})}));
    }
    return lags;
}

bool TExpdata::OpenDataQuery(TOdbcQuery& query, TOdbcConnection* database, const std::string& site,
                             int groupIndex, const std::string& startText,
                             const std::string& sensor) {
    TIniRecord record = groupStore_.GetGroup(groupIndex);
    // A differing start text makes the stored StartKey meaningless, so it is cleared with it.
    if (startText != record.Start) {
        record.Start = startText;
        record.StartKey.clear();
    }
    report_.ProcessMessages();
    // An empty reason means the query opened.
    return queries_.TryOpenDataQuery(query, database, site, sensor, record, CurrentTime()).empty();
}
