// The lines of an .E message, and what the .E and .A writers share.

#include "shef/ShefExport.h"

#include "support/CalendarDateTime.h"
#include "support/Format.h"
#include "support/TextOps.h"

#include <utility>

TShefELines::TShefELines(const TShefEHead& head, TSink sink) : sink_(std::move(sink)) {
    // The date and time of an .E message are the calendar's, never 24:00.
    const TDateTimeFields first = DecodeCalendarDateTime(TimeValueToDateTime(head.first));
    line_ = ".E " + head.station + " ";
    FormatAppend(line_, "%02w%02w%02w", {first.year % 100, first.month, first.day});
    // "DH" directly before the time: decoders reject "DH" followed by a blank.
    line_.append(" ").append(head.timeZone).append(" DH");
    FormatAppend(line_, "%02w%02w", {first.hour, first.minute});
    line_.append("/").append(head.units).append("/").append(head.element).append("/DI");
    line_.append(head.interval.letter).append(std::to_string(head.interval.count));
    lineStart_ = line_.size();
}

void TShefELines::Add(std::string_view value) {
    // A line takes at least one value, however long.
    if (line_.size() + 1 + value.size() > ShefLineLimit && line_.size() > lineStart_) {
        sink_(line_);
        line_.assign(".E").append(std::to_string(++continuation_)).append(" ");
        lineStart_ = line_.size();
    }
    line_.append("/").append(value);
}

void TShefELines::End() {
    sink_(line_);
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
