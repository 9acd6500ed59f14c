// TShefExport: the .A records of one site, assembled and written.

#include "shef/ShefExport.h"

#include "support/Format.h"
#include "support/TextOps.h"
#include "support/TimeText.h"

#include <algorithm>
#include <limits>

const std::string& TShefExport::ElementCode(std::vector<std::optional<std::string>>& codes,
                                            const TSiteList& entries, int i) {
    // Looked up once per sensor, and only for a sensor with data.
    std::optional<std::string>& code = codes[static_cast<size_t>(i)];
    if (!code) {
        const TSiteRec& entry = entries[static_cast<size_t>(i)];
        code = engine_.GetShefPeCode(entry.Site, entry.Sensor);
    }
    return *code;
}

// Each pass makes one record of the earliest time still present, with every
// sensor that has a value then, in site-list order, and removes that time from
// all series. A series' first time is read once per entry, not once per pass.
void TShefExport::BuildShefAlignedRows(int group, const TSiteList& entries, int m,
                                       TimeValue& last) {
    engine_.RowTimes.Clear();
    engine_.RowTexts.Clear();
    const TIniRecord record = engine_.GroupStore().GetGroup(group);
    const TimeValue now = CurrentTime();
    const size_t count = static_cast<size_t>(std::max(m, 0));
    std::vector<std::optional<std::string>> codes(count);
    std::vector<std::optional<TimeValue>> firstTimes(count);
    std::vector<size_t> sizes(count);
    const auto series = [this](size_t i) -> TDataList* {
        return i < engine_.PrimarySeries.size() ? engine_.PrimarySeries[i].get() : nullptr;
    };
    bool recorded = false;
    std::string recordTime;
    std::string elements;
    while (!engine_.AllSeriesEmpty(m)) {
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
            elements.append("/").append(ElementCode(codes, entries, static_cast<int>(i)));
            elements.append(" ").append(s->Values().Front());
        }
        engine_.RowTimes.Append(recordTime);
        engine_.RowTexts.Append(elements);
        last = c;
        recorded = true;
        for (size_t i = 0; i < count; ++i)
            sizes[i] = series(i) != nullptr ? series(i)->Count() : 0;
        engine_.RemoveTimeEverywhere(recordTime, m);
        for (size_t i = 0; i < count; ++i) {
            if (series(i) != nullptr && series(i)->Count() != sizes[i])
                firstTimes[i].reset();
        }
    }
    // After the passes the earliest time left is the last record's time, or
    // the stop when there was nothing to pass over.
    const TimeValue after = recorded ? last : ParseTimeText(record.Stop, now);
    if (after == now || last == 0)
        last = StartOrZero(record);
}

void TShefExport::BuildShefSequentialRows(int group, const TSiteList& entries, int m,
                                          TimeValue& last) {
    engine_.RowTimes.Clear();
    engine_.RowTexts.Clear();
    const TIniRecord record = engine_.GroupStore().GetGroup(group);
    const size_t count = static_cast<size_t>(std::max(m, 0));
    std::vector<std::optional<std::string>> codes(count);
    TimeValue earliestLast = std::numeric_limits<TimeValue>::max();
    std::string element;
    for (size_t i = 0; i < count; ++i) {
        engine_.ProcessMessages();
        const TDataList* s =
            i < engine_.PrimarySeries.size() ? engine_.PrimarySeries[i].get() : nullptr;
        if (s == nullptr || s->Empty())
            continue;
        const std::string& code = ElementCode(codes, entries, static_cast<int>(i));
        for (size_t j = 0; j < s->Count(); ++j) {
            engine_.RowTimes.Append(s->Times()[j]);
            // Not assign("/"): GCC 12 at -O3 warns falsely (-Wrestrict) on it.
            element.clear();
            element.append("/").append(code).append("  ").append(s->Values()[j]);
            engine_.RowTexts.Append(element);
        }
        earliestLast = std::min(earliestLast, ScanTime(s->Times().Back()));
    }
    // The earliest of the sensors' last times, as for sequential ASCII output:
    // the next export then misses nothing of a sensor whose data ended earlier.
    last = engine_.RowTimes.Empty() ? StartOrZero(record) : earliestLast;
}

TWriteStatus TShefExport::WriteShefA(const std::string& site, int group,
                                     const std::string& lastText) {
    const TIniRecord record = engine_.GroupStore().GetGroup(group);
    const TShefRec options = engine_.GroupStore().GetShefOptions(group);
    const std::string id = engine_.GetShefId(site);
    const std::string zone = ShefTimeZone(group, site);
    const std::string units = options.Metric ? "DUS" : "DUE";

    if (engine_.RowTimes.Empty()) {
        engine_.Post(NoDataMessage(record.Start));
        return TWriteStatus::NoData;
    }
    if (engine_.RowTimes.Count() != engine_.RowTexts.Count()) {
        engine_.Post("Error 1306: Unable to export data because Data Value or Time Tag is missing");
        return TWriteStatus::ListsDiffer;
    }
    std::string openName = KeptOpenName;
    for (size_t j = 0; j < engine_.RowTimes.Count(); ++j) {
        engine_.CurrentOutputName = record.OutputFile;
        const TimeValue t = ScanTime(engine_.RowTimes[j]);
        bool existed = false;
        if (engine_.OpenRecordFile(t, record.AppendFile, openName, existed) &&
            options.CustomHeader && !existed)
            WriteCustomHeader(options);
        engine_.OpenSucceeded = engine_.FileIsOpen;
        WriteShefALine(id, t, engine_.RowTexts[j], units, zone);
    }
    engine_.Post(FormatText("Data exported to \"%p\", Last data: \"%p\"",
                            {engine_.CurrentOutputName, lastText}));
    if (!record.AppendFile) {
        KeptOpenName = engine_.CurrentOutputName;
    } else {
        engine_.CloseOutputFile();
    }
    return TWriteStatus::Written;
}

void TShefExport::WriteShefALine(const std::string& station, TimeValue t, std::string_view elements,
                                 const std::string& units, const std::string& timeZone) {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    DecodeTimeValue(t, year, month, day, hour, minute, second);
    line_.assign(".A ").append(AsciiUpper(station)).append(" ");
    // "%02w" only sets a minimum width: the year keeps its four digits.
    FormatAppend(line_, "%02w%02w%02w", {year, month, day});
    line_.append(" ").append(timeZone).append(" DH");
    FormatAppend(line_, "%02w%02w", {hour, minute});
    line_.append("/").append(units).append(elements);
    engine_.WriteOutputLine(line_);
}
