// TExportRun: assembling the output records from the series of a run.

#include "engine/ExportRun.h"

#include "engine/GroupSettings.h"
#include "support/Format.h"
#include "support/TimeText.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace {

// One field of an aligned record. A row whose first field is empty begins
// with one more separator: the writer appends such a row without one of its own.
void AppendField(std::string& row, size_t i, const std::string& separator, std::string_view field) {
    if (i > 0 || field.empty())
        row += separator;
    row += field;
}

} // namespace

TimeValue TExportRun::AlignedRecords(const std::vector<TSeriesStream*>& series,
                                     const std::string& separator, const TRecordSink& sink) {
    const TIniRecord& record = record_;
    std::vector<TReading> heads(series.size());
    std::vector<char> held(series.size());
    TimeValue earliest = now_;
    for (size_t i = 0; i < series.size(); ++i) {
        held[i] = series[i]->Next(heads[i]);
        if (held[i])
            earliest = std::min(earliest, heads[i].time);
    }
    TimeValue last = 0;
    if (record.DataInterval != 0)
        AlignedByInterval(series, heads, held, record, separator, earliest, Stop(), sink, last);
    else
        AlignedByMerge(series, heads, held, separator, sink, last);
    // The start moves to the last record written, also when that lies in the
    // second the run began: the next export takes the readings after it.
    return last == 0 ? StartOrZero(record) : last;
}

// Every grid instant from the first data time up to the stop makes a record,
// with each sensor's first reading of that instant or the missing data text.
void TExportRun::AlignedByInterval(const std::vector<TSeriesStream*>& series,
                                   std::vector<TReading>& heads, std::vector<char>& held,
                                   const TIniRecord& group, const std::string& separator,
                                   TimeValue earliest, TimeValue stop, const TRecordSink& sink,
                                   TimeValue& last) {
    const int64_t interval = std::llabs(static_cast<int64_t>(group.DataInterval));
    // A first data time up to 9 seconds after a grid instant still starts there.
    int64_t s = NextAlignedTime(earliest - 10, static_cast<int32_t>(interval), group.DataOffset);
    std::string time;
    std::string row;
    for (; s < stop; s += interval) {
        time.clear();
        FormatAppend(time, "%j", {s}, group.Use24Hour);
        row.clear();
        for (size_t i = 0; i < series.size(); ++i) {
            // A reading before this instant lies off the grid, or repeats a time.
            while (held[i] && heads[i].time < s)
                held[i] = series[i]->Next(heads[i]);
            const bool here = held[i] && heads[i].time == s;
            if (here)
                lastKey_.Offer(heads[i].time, heads[i].key);
            AppendField(row, i, separator, here ? heads[i].value : group.MissingData);
        }
        sink(time, row, {});
        last = s;
    }
    // Readings that repeat the last record's time are passed with it: the
    // start's exact key lies after them.
    for (size_t i = 0; i < series.size(); ++i) {
        for (; held[i] && last != 0 && heads[i].time <= last; held[i] = series[i]->Next(heads[i]))
            lastKey_.Offer(heads[i].time, heads[i].key);
    }
}

// Each pass takes the earliest time of the series' next readings and makes
// one record of every sensor whose next reading has that time; those
// readings are then used up. A time repeated within a series makes a record
// of its own.
void TExportRun::AlignedByMerge(const std::vector<TSeriesStream*>& series,
                                std::vector<TReading>& heads, std::vector<char>& held,
                                const std::string& separator, const TRecordSink& sink,
                                TimeValue& last) {
    std::string row;
    for (TimeValue next = 0; EarliestHeld(heads, held, next);) {
        report_.ProcessMessages();
        row.clear();
        std::string_view recordTime;
        for (size_t i = 0; i < series.size(); ++i) {
            std::string_view field;
            if (held[i] && heads[i].time == next) {
                field = heads[i].value;
                recordTime = heads[i].timeText;
                lastKey_.Offer(next, heads[i].key);
            }
            AppendField(row, i, separator, field);
        }
        sink(recordTime, row, {});
        report_.RecordWritten(next);
        last = next;
        for (size_t i = 0; i < series.size(); ++i) {
            if (held[i] && heads[i].time == next)
                held[i] = series[i]->Next(heads[i]);
        }
    }
}

TimeValue TExportRun::SequentialRecords(const std::vector<TSeriesStream*>& series,
                                        const TRecordSink& sink) {
    const TIniRecord& record = record_;
    const int n = static_cast<int>(series.size());
    TimeValue earliestLast = std::numeric_limits<TimeValue>::max();
    bool any = false;
    std::vector<std::pair<TimeValue, std::string>> lastKeys;
    std::string label;
    TReading reading;
    for (int i = 0; i < n; ++i) {
        report_.ProcessMessages();
        report_.SiteSensorBegins(i + 1, n);
        label.clear();
        if (static_cast<size_t>(i) < sites_.size()) {
            const TSiteRec& entry = sites_[static_cast<size_t>(i)];
            label.append(entry.Site).append(".").append(entry.Sensor);
        }
        const int64_t before = series[static_cast<size_t>(i)]->Count();
        TimeValue lastTime = 0;
        TLastKey lastKey;
        while (series[static_cast<size_t>(i)]->Next(reading)) {
            sink(reading.timeText, reading.value, label);
            report_.RecordWritten(reading.time);
            lastTime = reading.time;
            lastKey.Offer(reading.time, reading.key);
        }
        if (series[static_cast<size_t>(i)]->Count() == before)
            continue;
        lastKeys.emplace_back(lastTime, lastKey.KeyAt(lastTime));
        earliestLast = std::min(earliestLast, lastTime);
        any = true;
    }
    if (!any)
        return StartOrZero(record);
    for (const auto& [time, key] : lastKeys) {
        if (time == earliestLast)
            lastKey_.Offer(time, key);
    }
    // The earliest of the sensors' last times, so that the next export misses
    // nothing of a sensor whose data ended earlier than the others'.
    return earliestLast;
}
