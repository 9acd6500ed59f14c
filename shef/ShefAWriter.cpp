// TShefExport: the .A records of one site, assembled and written.

#include "shef/ShefExport.h"

#include "engine/Messages.h"
#include "support/Format.h"
#include "support/TextOps.h"
#include "support/TimeText.h"

#include <algorithm>
#include <limits>

const std::string& TShefExport::ElementCode(const TShefRun& run,
                                            std::vector<std::optional<std::string>>& codes,
                                            const TSiteList& entries, int i) {
    // Looked up once per sensor, and only for a sensor with data.
    std::optional<std::string>& code = codes[static_cast<size_t>(i)];
    if (!code) {
        const TSiteRec& entry = entries[static_cast<size_t>(i)];
        code = engine_.GetShefPeCode(run.Databases().Primary, entry.Site, entry.Sensor);
    }
    return *code;
}

// Each pass makes one record of the earliest time still present, with every
// sensor that has a value then, in site-list order, and removes that time from
// all series. A series' first time is read once per entry, not once per pass.
void TShefExport::BuildShefAlignedRows(TShefRun& run, const TSiteList& entries, int m,
                                       TimeValue& last) {
    run.RowTimes.Clear();
    run.RowTexts.Clear();
    const TIniRecord& record = run.Record();
    const size_t count = static_cast<size_t>(std::max(m, 0));
    std::vector<std::optional<std::string>> codes(count);
    std::vector<std::optional<TimeValue>> firstTimes(count);
    std::vector<size_t> sizes(count);
    const auto series = [&run](size_t i) -> TDataList* {
        return i < run.PrimarySeries.size() ? run.PrimarySeries[i].get() : nullptr;
    };
    std::string recordTime;
    std::string elements;
    while (!run.AllSeriesEmpty(m)) {
        engine_.ProcessMessages();
        TimeValue c = std::numeric_limits<TimeValue>::max();
        for (size_t i = 0; i < count; ++i) {
            const TDataList* s = series(i);
            if (s == nullptr || s->Empty())
                continue;
            if (!firstTimes[i])
                firstTimes[i] = ScanTime(s->Times().Front());
            c = std::min(c, *firstTimes[i]);
        }
        elements.clear();
        for (size_t i = 0; i < count; ++i) {
            const TDataList* s = series(i);
            if (s == nullptr || s->Empty() || *firstTimes[i] != c)
                continue;
            recordTime.assign(s->Times().Front());
            elements.append("/").append(ElementCode(run, codes, entries, static_cast<int>(i)));
            elements.append(" ").append(s->Values().Front());
        }
        run.RowTimes.Append(recordTime);
        run.RowTexts.Append(elements);
        last = c;
        for (size_t i = 0; i < count; ++i)
            sizes[i] = series(i) != nullptr ? series(i)->Count() : 0;
        run.RemoveTimeEverywhere(recordTime, m);
        for (size_t i = 0; i < count; ++i) {
            if (series(i) != nullptr && series(i)->Count() != sizes[i])
                firstTimes[i].reset();
        }
    }
    // The last record's time, also when it is the second the run began: the
    // next export takes the readings after it.
    if (last == 0)
        last = StartOrZero(record);
}

void TShefExport::BuildShefSequentialRows(TShefRun& run, const TSiteList& entries, int m,
                                          TimeValue& last) {
    run.RowTimes.Clear();
    run.RowTexts.Clear();
    const TIniRecord& record = run.Record();
    const size_t count = static_cast<size_t>(std::max(m, 0));
    std::vector<std::optional<std::string>> codes(count);
    TimeValue earliestLast = std::numeric_limits<TimeValue>::max();
    std::string element;
    for (size_t i = 0; i < count; ++i) {
        engine_.ProcessMessages();
        const TDataList* s = i < run.PrimarySeries.size() ? run.PrimarySeries[i].get() : nullptr;
        if (s == nullptr || s->Empty())
            continue;
        const std::string& code = ElementCode(run, codes, entries, static_cast<int>(i));
        for (size_t j = 0; j < s->Count(); ++j) {
            run.RowTimes.Append(s->Times()[j]);
            // Not assign("/"): GCC 12 at -O3 warns falsely (-Wrestrict) on it.
            element.clear();
            element.append("/").append(code).append("  ").append(s->Values()[j]);
            run.RowTexts.Append(element);
        }
        earliestLast = std::min(earliestLast, ScanTime(s->Times().Back()));
    }
    // The earliest of the sensors' last times, as for sequential ASCII output:
    // the next export then misses nothing of a sensor whose data ended earlier.
    last = run.RowTimes.Empty() ? StartOrZero(record) : earliestLast;
}

TWriteStatus TShefExport::WriteShefA(TShefRun& run, const std::string& site,
                                     const std::string& lastText) {
    const TIniRecord& record = run.Record();
    const TShefRec& options = run.ShefOptions();
    const std::string id = engine_.GetShefId(run.Databases().Primary, site);
    const std::string zone = ShefTimeZone(run, site);
    const std::string units = options.Metric ? "DUS" : "DUE";

    if (run.RowTimes.Empty()) {
        engine_.Post(NoDataMessage(record.Start));
        return TWriteStatus::NoData;
    }
    if (run.RowTimes.Count() != run.RowTexts.Count()) {
        engine_.Post(RecordListsDifferText);
        return TWriteStatus::ListsDiffer;
    }
    std::string openName = run.KeptOpenName;
    for (size_t j = 0; j < run.RowTimes.Count(); ++j) {
        const TimeValue t = ScanTime(run.RowTimes[j]);
        bool existed = false;
        if (run.OpenRecordFile(record.OutputFile, t, record.AppendFile, openName, existed) &&
            options.CustomHeader && !existed)
            WriteCustomHeader(run, options);
        WriteShefALine(run, id, t, run.RowTexts[j], units, zone);
    }
    engine_.Post(
        FormatText("Data exported to \"%p\", Last data: \"%p\"", {run.OutputName(), lastText}));
    if (!record.AppendFile) {
        run.KeptOpenName = run.OutputName();
    } else {
        run.CloseOutputFile();
    }
    return TWriteStatus::Written;
}

void TShefExport::WriteShefALine(TShefRun& run, const std::string& station, TimeValue t,
                                 std::string_view elements, const std::string& units,
                                 const std::string& timeZone) {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    DecodeTimeValue(t, year, month, day, hour, minute, second, run.Record().Use24Hour);
    line_.assign(".A ").append(AsciiUpper(station)).append(" ");
    // "%02w" only sets a minimum width: the year keeps its four digits.
    FormatAppend(line_, "%02w%02w%02w", {year, month, day});
    line_.append(" ").append(timeZone).append(" DH");
    FormatAppend(line_, "%02w%02w", {hour, minute});
    line_.append("/").append(units).append(elements);
    run.WriteOutputLine(line_);
}
