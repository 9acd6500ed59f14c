// TExportRun: filling the series of a run and assembling the output records.

#include "engine/ExportRun.h"

#include "engine/Expdata.h"
#include "support/Format.h"
#include "support/TimeText.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// A data interval below 0 spans as much as its magnitude; only 0 means none.
int64_t IntervalOf(const TIniRecord& group) {
    return std::llabs(static_cast<int64_t>(group.DataInterval));
}

// One field of an aligned record. A row whose first field is empty begins
// with one more separator: the writer appends such a row without one of its own.
void AppendField(std::string& row, size_t i, const std::string& separator, std::string_view field) {
    if (i > 0 || field.empty())
        row += separator;
    row += field;
}

// The first instant of the grid base + k × interval (k whole, of any sign)
// strictly after t; interval above 0. For t at or after base this is
// NextAlignedTime(t, interval, base); for t before base it is still the next
// grid instant, where NextAlignedTime's truncation would skip one.
int64_t FirstGridInstantAfter(int64_t t, int64_t interval, int64_t base) {
    const int64_t distance = t - base;
    int64_t steps = distance / interval;
    if (distance % interval != 0 && distance < 0)
        --steps;
    return base + (steps + 1) * interval;
}

} // namespace

const TDataList* TExportRun::Series(int i) const {
    return i >= 0 && static_cast<size_t>(i) < PrimarySeries.size()
               ? PrimarySeries[static_cast<size_t>(i)].get()
               : nullptr;
}

void TExportRun::PreFillSeries(TDataList& series, const std::string& site,
                               const std::string& sensor, const TIniRecord& group,
                               TimeValue start) {
    const TimeValue stop = ParseTimeText(group.Stop, CurrentTime());
    const int64_t interval = IntervalOf(group);
    // Without a data interval there is no grid, and so no slot: the intake
    // then takes the rows as they come.
    if (interval == 0)
        return;
    // The slots are the grid instants of the interval and the offset after
    // the start and before the stop: a reading at the stop belongs to the
    // next window, one on the start was exported by the run before.
    std::string time;
    for (int64_t slot = FirstGridInstantAfter(start, interval, group.DataOffset); slot < stop;
         slot += interval) {
        SetUse24HourConvention(group.Use24Hour);
        time.clear();
        FormatAppend(time, "%j", {static_cast<TimeValue>(slot)});
        series.Append(time, group.MissingData);
        if (engine_.High())
            engine_.Post(FormatText("Added missing data for \"%p.%p\" at \"%p\", %p",
                                    {site, sensor, time, group.MissingData}));
    }
}

bool TExportRun::TakeInRow(TDataList& series, TimeValue t, std::string_view timeText,
                           std::string_view valueText, const std::string& site,
                           const std::string& sensor, const TIniRecord& group) {
    const int64_t interval = IntervalOf(group);
    // Without a data interval the pre-fill adds no slots, so every row is
    // taken as it comes, as without missing records.
    if (group.AddMissingRecords && interval != 0) {
        const size_t index = series.IndexOf(timeText);
        if (index == TDataList::npos) {
            engine_.Post(
                FormatText("Error data: %p - %p.%p - %p.", {timeText, site, sensor, valueText}));
            return false;
        }
        series.SetValue(index, valueText);
        return true;
    }
    if (interval != 0 && (static_cast<int64_t>(t) - group.DataOffset) % interval != 0)
        return false;
    series.Append(timeText, valueText);
    return true;
}

TimeValue TExportRun::EarliestFirstTime(TimeValue initial, int n) const {
    TimeValue earliest = initial;
    for (int i = 0; i < n; ++i) {
        const TDataList* series = Series(i);
        if (series != nullptr && !series->Empty())
            earliest = std::min(earliest, ScanTime(series->Times().Front()));
    }
    return earliest;
}

void TExportRun::RemoveTimeEverywhere(std::string_view timeText, int n) {
    // The text may be an entry of one of the series, which the removal reuses.
    removedTime_.assign(timeText);
    for (int i = 0; i < n && static_cast<size_t>(i) < PrimarySeries.size(); ++i) {
        TDataList* series = PrimarySeries[static_cast<size_t>(i)].get();
        if (series != nullptr)
            series->Remove(removedTime_);
    }
}

bool TExportRun::AllSeriesEmpty(int n) const {
    for (int i = 0; i < n; ++i) {
        const TDataList* series = Series(i);
        if (series != nullptr && !series->Empty())
            return false;
    }
    return true;
}

TimeValue TExportRun::BuildAlignedRows(int n, const std::string& separator) {
    RowTimes.Clear();
    RowTexts.Clear();
    const TIniRecord record = engine_.GroupStore().GetGroup(group_);
    const TimeValue now = CurrentTime();
    const TimeValue stop = ParseTimeText(record.Stop, now);
    TimeValue last = 0;
    const TimeValue earliest = EarliestFirstTime(now, n);
    const int64_t s = record.DataInterval != 0
                          ? AlignedByInterval(record, n, separator, earliest, stop, last)
                          : AlignedByMerge(n, separator, earliest, last);
    if (last == 0 || s == now)
        return StartOrZero(record);
    return last;
}

int64_t TExportRun::AlignedByInterval(const TIniRecord& group, int n, const std::string& separator,
                                      TimeValue earliest, TimeValue stop, TimeValue& last) {
    const int64_t interval = IntervalOf(group);
    // A first data time up to 9 seconds after a grid instant still starts there.
    int64_t s = NextAlignedTime(static_cast<TimeValue>(static_cast<int64_t>(earliest) - 10),
                                static_cast<int32_t>(interval), group.DataOffset);
    std::string time;
    std::string row;
    for (; s < stop; s += interval) {
        time.clear();
        FormatAppend(time, "%j", {static_cast<TimeValue>(s)});
        row.clear();
        for (int i = 0; i < n; ++i) {
            std::string_view field = group.MissingData;
            if (const TDataList* series = Series(i); series != nullptr) {
                const size_t index = series->IndexOf(time);
                if (index != TDataList::npos)
                    field = series->Values()[index];
            }
            AppendField(row, static_cast<size_t>(i), separator, field);
        }
        RowTimes.Append(time);
        RowTexts.Append(row);
        last = static_cast<TimeValue>(s);
    }
    return s;
}

// Each pass takes the earliest first time still present in any series, makes
// one record of every sensor with a value at that time and removes that time
// everywhere. A series' first time is read once per entry, not once per pass.
int64_t TExportRun::AlignedByMerge(int n, const std::string& separator, TimeValue earliest,
                                   TimeValue& last) {
    const size_t count = static_cast<size_t>(std::max(n, 0));
    std::vector<TimeValue> firstTimes(count);
    std::vector<bool> known(count, false);
    int64_t s = static_cast<int64_t>(earliest) - 10;
    std::string row;
    while (!AllSeriesEmpty(n)) {
        engine_.ProcessMessages();
        TimeValue next = std::numeric_limits<TimeValue>::max();
        for (size_t i = 0; i < count; ++i) {
            const TDataList* series = Series(static_cast<int>(i));
            if (series == nullptr || series->Empty())
                continue;
            if (!known[i]) {
                firstTimes[i] = ScanTime(series->Times().Front());
                known[i] = true;
            }
            next = std::min(next, firstTimes[i]);
        }
        s = next;
        row.clear();
        std::string_view recordTime;
        for (size_t i = 0; i < count; ++i) {
            const TDataList* series = Series(static_cast<int>(i));
            std::string_view field;
            if (series != nullptr && !series->Empty() && firstTimes[i] == next) {
                field = series->Values().Front();
                recordTime = series->Times().Front();
                known[i] = false;
            }
            AppendField(row, i, separator, field);
        }
        RowTimes.Append(recordTime);
        RowTexts.Append(row);
        last = next;
        RemoveTimeEverywhere(RowTimes.Back(), n);
    }
    return s;
}

TimeValue TExportRun::BuildSequentialRows(int n) {
    RowTimes.Clear();
    RowTexts.Clear();
    TGroupStore& store = engine_.GroupStore();
    const TIniRecord record = store.GetGroup(group_);
    const bool labels = store.GetAsciiOptions(group_, record.Format).OutputHeader;
    const TSiteListPtr sites = store.GetSiteList(group_);
    if (labels) {
        if (!RecordLabels)
            RecordLabels.emplace();
        RecordLabels->Clear();
    }
    // The records are the series' entries, so the lists get their room at once.
    size_t entries = 0;
    size_t times = 0;
    size_t values = 0;
    for (int i = 0; i < n; ++i) {
        if (const TDataList* series = Series(i); series != nullptr) {
            entries += series->Count();
            times += series->Times().Characters();
            values += series->Values().Characters();
        }
    }
    RowTimes.Reserve(entries, times);
    RowTexts.Reserve(entries, values);
    if (labels)
        RecordLabels->Reserve(entries, 0);
    TimeValue earliestLast = std::numeric_limits<TimeValue>::max();
    std::string label;
    for (int i = 0; i < n; ++i) {
        engine_.ProcessMessages();
        const TDataList* series = Series(i);
        if (series == nullptr || series->Empty())
            continue;
        if (labels) {
            label.clear();
            if (sites && static_cast<size_t>(i) < sites->size()) {
                const TSiteRec& entry = (*sites)[static_cast<size_t>(i)];
                label.append(entry.Site).append(".").append(entry.Sensor);
            }
        }
        for (size_t j = 0; j < series->Count(); ++j) {
            RowTimes.Append(series->Times()[j]);
            RowTexts.Append(series->Values()[j]);
            if (labels)
                RecordLabels->Append(label);
        }
        earliestLast = std::min(earliestLast, ScanTime(series->Times().Back()));
    }
    if (RowTimes.Empty())
        return StartOrZero(record);
    // The earliest of the sensors' last times, so that the next export misses
    // nothing of a sensor whose data ended earlier than the others'.
    return earliestLast;
}
