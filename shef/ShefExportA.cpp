// TShefExport: the .A records of one site, assembled and written.

#include "shef/ShefExport.h"

#include "engine/GroupSettings.h"
#include "support/Format.h"

#include <algorithm>
#include <limits>

// Each record takes the earliest time of the series' next readings, with
// every sensor whose next reading has that time, in site-list order; those
// readings are then used up, so that a time repeated within a series makes a
// record of its own.
void TShefExport::AlignedRecordsA(const TExportRun& run, const std::vector<TSeriesStream*>& series,
                                  const std::vector<std::string>& codes, const TRecordSink& sink,
                                  TimeValue& last) {
    const size_t count = series.size();
    std::vector<TReading> heads(count);
    std::vector<char> held(count);
    for (size_t i = 0; i < count; ++i)
        held[i] = series[i]->Next(heads[i]);
    std::string elements;
    // The user interface gets its turn as the rows are read, a block of
    // rows at a time, rather than an event check per record.
    for (TimeValue c = 0; EarliestHeld(heads, held, c);) {
        elements.clear();
        for (size_t i = 0; i < count; ++i) {
            if (held[i] && heads[i].time == c)
                elements.append("/").append(codes[i]).append(" ").append(heads[i].value);
        }
        sink(c, elements);
        last = c;
        for (size_t i = 0; i < count; ++i) {
            if (held[i] && heads[i].time == c)
                held[i] = series[i]->Next(heads[i]);
        }
    }
    // The last record's time, also when it is the second the run began: the
    // next export takes the readings after it.
    if (last == 0)
        last = StartOrZero(run.Record());
}

void TShefExport::SequentialRecordsA(const TExportRun& run,
                                     const std::vector<TSeriesStream*>& series,
                                     const std::vector<std::string>& codes, const TRecordSink& sink,
                                     TimeValue& last) {
    TimeValue earliestLast = std::numeric_limits<TimeValue>::max();
    bool any = false;
    TReading reading;
    std::string element;
    for (size_t i = 0; i < series.size(); ++i) {
        run.Report().ProcessMessages();
        const int64_t before = series[i]->Count();
        TimeValue lastTime = 0;
        while (series[i]->Next(reading)) {
            // Not assign("/"): GCC 12 at -O3 warns falsely (-Wrestrict) on it.
            element.clear();
            element.append("/").append(codes[i]).append("  ").append(reading.value);
            sink(reading.time, element);
            lastTime = reading.time;
        }
        if (series[i]->Count() == before)
            continue;
        earliestLast = std::min(earliestLast, lastTime);
        any = true;
    }
    // The earliest of the sensors' last times, as for sequential ASCII output:
    // the next export then misses nothing of a sensor whose data ended earlier.
    last = any ? earliestLast : StartOrZero(run.Record());
}

void TShefExport::WriteShefALine(TExportRun& run, const std::string& station, TimeValue t,
                                 std::string_view elements, const std::string& units,
                                 const std::string& timeZone) {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    DecodeTimeValue(t, year, month, day, hour, minute, second, run.Record().Use24Hour);
    line_.assign(".A ").append(station);
    // Upper-cased in place: a text of its own would cost each line an allocation.
    std::transform(line_.begin() + 3, line_.end(), line_.begin() + 3, [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    line_.append(" ");
    // "%02w" only sets a minimum width: the year keeps its four digits.
    FormatAppend(line_, "%02w%02w%02w", {year, month, day});
    line_.append(" ").append(timeZone).append(" DH");
    FormatAppend(line_, "%02w%02w", {hour, minute});
    line_.append("/").append(units).append(elements);
    run.WriteOutputLine(line_);
}
