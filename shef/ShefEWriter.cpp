// TShefExport: the .E message of one site-sensor, and what both writers share.

#include "shef/ShefExport.h"

#include "engine/Messages.h"
#include "support/CalendarDateTime.h"
#include "support/Format.h"
#include "support/TextOps.h"

std::vector<std::string> ShefELines(const TShefEHead& head, const TTextList& values) {
    // The date and time of an .E message are the calendar's, never 24:00.
    const TDateTimeFields first = DecodeCalendarDateTime(TimeValueToDateTime(head.first));
    std::string line = ".E " + head.station + " ";
    FormatAppend(line, "%02w%02w%02w", {first.year % 100, first.month, first.day});
    // "DH" directly before the time: decoders reject "DH" followed by a blank.
    line.append(" ").append(head.timeZone).append(" DH");
    FormatAppend(line, "%02w%02w", {first.hour, first.minute});
    line.append("/").append(head.units).append("/").append(head.element).append("/DI");
    line.append(head.interval.letter).append(std::to_string(head.interval.count));

    std::vector<std::string> lines;
    size_t lineStart = line.size();
    int continuation = 0;
    for (size_t i = 0; i < values.Count(); ++i) {
        const std::string_view value = values[i];
        // A line takes at least one value, however long.
        if (line.size() + 1 + value.size() > ShefLineLimit && line.size() > lineStart) {
            lines.push_back(std::move(line));
            line = ".E" + std::to_string(++continuation) + " ";
            lineStart = line.size();
        }
        line.append("/").append(value);
    }
    lines.push_back(std::move(line));
    return lines;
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

std::string TShefExport::ShefTimeZone(const TShefRun& run, const std::string& site) {
    std::string zone = engine_.GetTimeZoneCode(run.Databases().Primary, site);
    if (zone.empty())
        zone = run.ShefOptions().TimeZone;
    // Options that never went through the settings file hold no zone: theirs is "Z".
    if (zone.empty())
        zone.assign(1, 'Z');
    return zone;
}

void TShefExport::WriteCustomHeader(TShefRun& run, const TShefRec& options) {
    if (!options.CustomText1.empty())
        run.WriteOutputLine(options.CustomText1);
    if (!options.CustomText2.empty())
        run.WriteOutputLine(options.CustomText2);
}

std::optional<TWriteStatus> TShefExport::WriteShefE(TShefRun& run, const std::string& site,
                                                    const std::string& sensor,
                                                    const std::string& lastText) {
    const TIniRecord& record = run.Record();
    const TShefRec& options = run.ShefOptions();
    TOdbcConnection* database = run.Databases().Primary;
    TShefEHead head;
    head.station = AsciiUpper(engine_.GetShefId(database, site));
    head.element = AsciiUpper(engine_.GetShefPeCode(database, site, sensor));
    head.timeZone = ShefTimeZone(run, site);
    head.units.assign(options.Metric ? "DUS" : "DUE");

    if (run.RowTimes.Empty()) {
        engine_.Post(NoDataMessage(record.Start));
        return TWriteStatus::NoData;
    }
    if (run.RowTimes.Count() != run.RowTexts.Count()) {
        engine_.Post(RecordListsDifferText);
        return TWriteStatus::ListsDiffer;
    }
    if (record.DataInterval <= 0)
        return std::nullopt;
    ScanText(run.RowTimes.Front(), "%j", {&head.first});
    head.interval = ShefIntervalCode(record.DataInterval);

    std::string openName = run.KeptOpenName;
    bool existed = false;
    if (run.OpenRecordFile(record.OutputFile, head.first, record.AppendFile, openName, existed) &&
        options.CustomHeader && !existed)
        WriteCustomHeader(run, options);
    for (const std::string& line : ShefELines(head, run.RowTexts))
        run.WriteOutputLine(line);
    engine_.Post(
        FormatText("Data exported to \"%p\", Last data: \"%p\"", {run.OutputName(), lastText}));
    if (run.FileIsOpen())
        run.KeptOpenName = run.OutputName();
    return TWriteStatus::Written;
}
