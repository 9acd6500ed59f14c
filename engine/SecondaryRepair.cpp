/*
 * Merges two time-ordered reading streams into one. Read holds at most one pending reading from
 * each side in p_ and s_ and gives the earlier one. When both share a time, it gives the primary
 * reading after Repair chooses its value. Repair keeps the primary value unless it is missing,
 * negative against a non-negative secondary, or greater as a number than the secondary. At the
 * high report level, each replacement and each comparison of two positive values is posted.
 */
#include "engine/SecondaryRepair.h"

#include "engine/ExportFailure.h"
#include "engine/GroupSettings.h"
#include "engine/RowSource.h"
#include "engine/RunReport.h"
#include "odbc/DatabaseError.h"
#include "support/Format.h"
#include "support/Regional.h"
#include "support/TextOps.h"
#include "support/TimeText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// A value that does not read completely as a decimal number counts as 1E10,
// so that a number always wins the comparison against it.
float ValueNumber(std::string_view text) {
    // For example, "abc" and "5 " (with a trailing space) both give 1E10, so "9" is the smaller of
    // "9" and "abc".
    constexpr float NotANumber = 1e10f;
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return NotANumber;
    text.remove_prefix(start);
    bool negative = false;
    // The sign is taken off first, and a digit or '.' must follow it: "-5" gives -5, but "--5" is
    // no number.
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // from_chars would also take "inf" and "nan", which are no decimal numbers.
    if (text.empty() || !((text[0] >= '0' && text[0] <= '9') || text[0] == '.'))
        return NotANumber;
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole remaining text must be read; any trailing character makes the value no number.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return NotANumber;
    return static_cast<float>(negative ? -value : value);
}

bool IsNegative(std::string_view value) {
    // Any minus sign in the text counts, not only a leading one.
    return value.find('-') != std::string_view::npos;
}

} // namespace

TSecondaryRepair::TSecondaryRepair(TRunReport& report, TSeriesStream& primary,
                                   TSeriesStream& secondary, std::string missing)
    : report_(report), primary_(primary), secondary_(secondary), missing_(std::move(missing)) {}

bool TSecondaryRepair::Read(TReading& reading) {
    // Only an empty side that has not ended is read again, so Next is never called on a stream
    // after it has returned false.
    if (!pHeld_ && !pEnded_)
        pEnded_ = !(pHeld_ = primary_.Next(p_));
    if (!sHeld_ && !sEnded_)
        sEnded_ = !(sHeld_ = secondary_.Next(s_));
    int order = 0;
    if (pHeld_ && sHeld_) {
        // Equal texts are the same time. Texts that differ are compared by their parsed times, so
        // two texts of one time still pair up.
        if (p_.timeText != s_.timeText)
            order = p_.time < s_.time ? -1 : p_.time > s_.time ? 1 : 0;
    } else if (pHeld_) {
        order = -1;
    } else if (sHeld_) {
        order = 1;
    } else {
        return false;
    }
    // A time of the secondary alone.
    if (order > 0) {
        // A missing primary value, which the secondary value replaces.
        std::swap(reading, s_);
        sHeld_ = false;
        // A missing secondary value fills the gap silently.
        if (reading.value != missing_ && report_.High())
            report_.Post(
                FormatText("Primary value at \"%p\" is missing, using secondary value - %p",
                           {reading.timeText, reading.value}));
        return true;
    }
    std::swap(reading, p_);
    pHeld_ = false;
    // On a shared time, both readings are used up.
    if (order == 0) {
        Repair(reading);
        sHeld_ = false;
    }
    return true;
}

// The repair rule with the primary reading as base and s_ of the same time.
void TSecondaryRepair::Repair(TReading& reading) const {
    const std::string& b = reading.value;
    const std::string& x = s_.value;
    const std::string& time = reading.timeText;
    if (b == missing_) {
        if (x == missing_)
            return;
        if (report_.High())
            report_.Post(FormatText(
                "Primary value at \"%p\" is missing, using secondary value - %p", {time, x}));
        reading.value = x;
        return;
    }
    // A missing or equal secondary value leaves the primary as it is.
    if (x == missing_ || x == b)
        return;
    if (IsNegative(b) && !IsNegative(x)) {
        if (report_.High())
            report_.Post(FormatText("Primary value at \"%p\" is negative - %p, using "
                                    "secondary value - %p",
                                    {time, b, x}));
        reading.value = x;
        return;
    }
    // Built before the value changes, because b refers to reading.value, which the assignment
    // below overwrites.
    const std::string message =
        report_.High()
            ? FormatText(
                  "Both values positive. Primary value at \"%p\" is - %p , secondary value - %p",
                  {time, b, x})
            : std::string();
    // The smaller number wins: a primary of "12.5" and a secondary of "9" give "9".
    if (ValueNumber(x) < ValueNumber(b))
        reading.value = x;
    if (!message.empty())
        report_.Post(message);
}
