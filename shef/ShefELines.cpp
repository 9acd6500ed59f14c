// The lines of an .E message.

#include "shef/ShefELines.h"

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
