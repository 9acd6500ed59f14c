#include "engine/Expdata.h"

#include "engine/ExportRun.h"
#include "engine/Messages.h"
#include "engine/RunProgress.h"
#include "engine/SeriesStream.h"
#include "settings/IniValues.h"
#include "support/Format.h"
#include "support/TextOps.h"
#include "support/TimeText.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

std::string SeparatorText(const TASCIIRec& options) {
    if (AsciiUpper(options.Separator) == "BLANK")
        return std::string(static_cast<size_t>(std::max(options.BlankNum, 0)), ' ');
    return options.Separator;
}

void FillWritingDefaults(TASCIIRec& options) {
    if (options.DateFormat.empty())
        options.DateFormat = "MM/DD/YYYY";
    if (options.TimeFormat.empty())
        options.TimeFormat = "HH:MM:SS";
    // assign(), not = ",": GCC 12 at -O3 warns falsely (-Wrestrict) on the literal.
    if (options.Separator.empty())
        options.Separator.assign(1, ',');
}

TimeValue ScanTime(std::string_view text) {
    TimeValue t = 0;
    ScanText(text, "%j", {&t});
    return t;
}

TimeValue StartOrZero(const TIniRecord& group) {
    TimeValue start = 0;
    return ScanText(group.Start, "%j", {&start}) ? start : 0;
}

TimeValue WindowStop(const TIniRecord& group, TimeValue now, bool use24Hour) {
    return ParseTimeText(group.Stop, now, use24Hour) - std::max(group.SettleTime, 0);
}

std::string StartKeyOf(const TIniRecord& group) {
    TimeValue keySecond = 0;
    if (group.StartKey.empty() || !TimeTagSeconds(group.StartKey, keySecond) ||
        keySecond != StartOrZero(group))
        return {};
    return group.StartKey;
}

TGroupStore& TExpdata::GroupStore() {
    return groupStore_;
}

const TGroupStore& TExpdata::GroupStore() const {
    return groupStore_;
}

void TExpdata::SetStatusSink(TStatusSink* sink) {
    sink_ = sink;
}

void TExpdata::SetMessagePump(std::function<void()> pump) {
    pump_ = std::move(pump);
}

void TExpdata::Post(const std::string& text) {
    if (sink_ != nullptr)
        sink_->PostStatus(text);
}

void TExpdata::ProcessMessages() {
    if (pump_)
        pump_();
    ThrowIfCancelled();
}

void TExpdata::ThrowIfCancelled() const {
    if (CancelRequested())
        throw TExportFailure(TExportFailure::TKind::Cancelled, CancelledCause);
}

bool TExpdata::CancelRequested() const {
    return progress_ != nullptr && progress_->CancelRequested();
}

TQueryCancel* TExpdata::QueryCancel() const {
    return progress_ != nullptr ? &progress_->Queries() : nullptr;
}

void TExpdata::SiteSensorBegins(int number, int count) {
    if (progress_ != nullptr)
        progress_->SetSiteSensor(number, count);
}

void TExpdata::RowsFetched(int64_t rows) {
    if (progress_ != nullptr)
        progress_->AddRows(rows);
}

void TExpdata::WindowBegins(TimeValue start, TimeValue stop) {
    if (progress_ != nullptr)
        progress_->SetWindow(start, stop);
}

void TExpdata::RecordWritten(TimeValue t) {
    if (progress_ == nullptr)
        return;
    progress_->Reached(t);
    ThrowIfCancelled();
}

std::vector<std::string> TExpdata::GroupRefusals(const TIniRecord& group, TimeValue now) {
    std::vector<std::string> refusals;
    // The table name is the one setting pasted into the SQL text: only the
    // two data tables may get there.
    const std::string table = AsciiUpper(group.DataTable);
    if (table != "NV_DATA1" && table != "NV_PPDATA1")
        refusals.push_back(
            FormatText("DataTable \"%p\" is neither NV_DATA1 nor NV_PPDATA1", {group.DataTable}));
    // A typo would otherwise read as 1985 or as this hour, and an instant
    // outside the time values handled would give garbage.
    for (const auto& [key, text] : {std::pair{"Start", &group.Start}, {"Stop", &group.Stop}}) {
        if (std::string refusal = TimeTextRefusal(key, *text, now); !refusal.empty())
            refusals.push_back(std::move(refusal));
    }
    const std::string format = AsciiUpper(group.Format);
    if (group.AddMissingRecords && group.DataInterval == 0 && format != "SHEF")
        refusals.emplace_back("Add Missing records checked, but Data Interval is 00:00:00. Please "
                              "specify a Data Interval.");
    return refusals;
}

void TExpdata::CheckGroup(const TIniRecord& group) {
    const std::vector<std::string> refusals = GroupRefusals(group, CurrentTime());
    if (!refusals.empty())
        throw TExportFailure(TExportFailure::TKind::Other, refusals.front());
}

TExportResult TExpdata::RunExport(int group, const TRunDatabases& databases) {
    ProcessMessages();
    TExportRun run(*this, group, databases);
    const TIniRecord& record = run.Record();
    const TSiteList& sites = run.Sites();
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
        if ((options.HeaderText || options.HeaderPos == "TOP") && !mike11)
            columnLabels = run.SiteSensorLabels(sites);
        if (options.OutputHeader) {
            run.HeaderValues.emplace();
            if (mike11)
                run.UnitLabels.emplace();
        }
        start = ParseTimeText(record.Start, run.Now(), record.Use24Hour);
        WindowBegins(start, run.Stop());

        // Every sensor's queries are opened first; their rows are then read
        // as the records are written, so that a run holds a few rows of each
        // sensor however long its window is.
        const int n = static_cast<int>(sites.size());
        std::vector<TExportRun::TSensorSeries*> opened;
        std::vector<TSeriesStream*> readings;
        for (int k = 0; k < n; ++k) {
            SiteSensorBegins(k + 1, n);
            const TSiteRec& entry = sites[static_cast<size_t>(k)];
            opened.push_back(&run.OpenSeries(entry, record, start, n));
            readings.push_back(opened.back()->readings);

            // The header lookups read the database queried last: the
            // secondary one when it is in use.
            TOdbcConnection* headerDatabase =
                databases.UseSecond ? databases.Secondary : databases.Primary;
            if (options.OutputHeader) {
                if (!record.AlignData)
                    run.HeaderValues->Append(entry.Site + "." + entry.Sensor);
                else if (mike11)
                    ReadMike11Labels(headerDatabase, entry.Site, entry.Sensor, &*run.HeaderValues,
                                     run.UnitLabels ? &*run.UnitLabels : nullptr);
                else
                    ReadSiteHeaderValues(headerDatabase, entry.Site, options, &*run.HeaderValues);
            }
        }

        run.StartReading();
        run.BeginRecords(columnLabels);
        last = run.WriteSeriesRecords(readings, separator);
        // Rows after the last record are still read: they may be error data
        // to report, and every row read counts.
        TReading rest;
        for (TSeriesStream* series : readings) {
            while (series->Next(rest)) {
            }
        }
        for (int k = 0; k < n; ++k) {
            const TSiteRec& entry = sites[static_cast<size_t>(k)];
            Post(FormatText("Total records retrieved for \"%p.%p\" - %p",
                            {entry.Site, entry.Sensor,
                             std::to_string(opened[static_cast<size_t>(k)]->primary->Count())}));
        }
        lastText = FormatText("%j", {last}, record.Use24Hour);
        status = run.EndRecords(lastText);
        run.CommitOutput();
        for (int k = 0; k < n; ++k)
            sensorEnds.push_back({sites[static_cast<size_t>(k)],
                                  TExportRun::LastRowTime(*opened[static_cast<size_t>(k)])});
    } catch (...) {
        return run.FailedResult(std::current_exception());
    }
    TExportResult result = run.Result();
    result.DataExported = status == TWriteStatus::Written;
    if (!record.SkipTimeUpdate && last != 0)
        result.Lags =
            MoveStart(group, record, last, lastText, run.LastKeyAt(last), start, sensorEnds);
    return result;
}

std::vector<TSensorLag> TExpdata::MoveStart(int group, const TIniRecord& record, TimeValue last,
                                            const std::string& lastText, const std::string& key,
                                            TimeValue start,
                                            const std::vector<TSensorLastRow>& sensorEnds) {
    TIniRecord moved = groupStore_.GetGroup(group);
    // A start that stays where it was keeps its exact key.
    if (!(key.empty() && lastText == record.Start))
        moved.StartKey = key;
    moved.Start = lastText;
    groupStore_.PutGroup(moved, group);
    if (last <= start)
        return {};
    // Readings of a sensor that arrive later than the group's newest ones
    // fall before the next window: the operator is told, a sensor at a time.
    const int64_t allowed = record.DataInterval != 0
                                ? std::llabs(static_cast<int64_t>(record.DataInterval))
                                : int64_t{3600};
    std::vector<TSensorLag> lags;
    for (const auto& [entry, lastRow] : sensorEnds) {
        const int64_t behind = static_cast<int64_t>(last) - (lastRow != 0 ? lastRow : start);
        if (behind <= allowed)
            continue;
        lags.push_back({entry.Site, entry.Sensor, lastRow, behind});
        if (lastRow != 0)
            Post(FormatText(SensorLagsText, {lastText, std::to_string(behind), entry.Site,
                                             entry.Sensor, FormatText("%j", {lastRow})}));
        else
            Post(FormatText(SensorSilentText,
                            {lastText, entry.Site, entry.Sensor, FormatText("%j", {start})}));
    }
    return lags;
}
