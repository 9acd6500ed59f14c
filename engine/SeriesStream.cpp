#include "engine/SeriesStream.h"

#include "engine/ExportFailure.h"
#include "engine/GroupSettings.h"
#include "engine/RowSource.h"
#include "engine/RunReport.h"
#include "odbc/DatabaseError.h"
#include "odbc/OdbcQuery.h"
#include "support/Format.h"
#include "support/Regional.h"
#include "support/TextOps.h"
#include "support/TimeText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// A data interval below 0 spans as much as its magnitude; only 0 means none.
int64_t IntervalOf(const TIniRecord& group) {
    return std::llabs(static_cast<int64_t>(group.DataInterval));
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

// A value that does not read completely as a decimal number counts as 1E10,
// so that a number always wins the comparison against it.
float ValueNumber(std::string_view text) {
    constexpr float NotANumber = 1e10f;
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return NotANumber;
    text.remove_prefix(start);
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // from_chars would also take "inf" and "nan", which are no decimal numbers.
    if (text.empty() || !((text[0] >= '0' && text[0] <= '9') || text[0] == '.'))
        return NotANumber;
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return NotANumber;
    return static_cast<float>(negative ? -value : value);
}

bool IsNegative(std::string_view value) {
    return value.find('-') != std::string_view::npos;
}

} // namespace

bool OnGrid(TimeValue t, const TIniRecord& group) {
    const int64_t interval = IntervalOf(group);
    return interval == 0 || (t - group.DataOffset) % interval == 0;
}

bool TimeTagSeconds(std::string_view text, TimeValue& t) {
    const size_t dot = text.find('.');
    if (dot != std::string_view::npos &&
        text.find_first_not_of("0123456789 ", dot + 1) != std::string_view::npos)
        return false;
    const std::optional<double> whole = TOdbcQuery::DateTimeFromText(text.substr(0, dot));
    if (!whole)
        return false;
    t = DateTimeToTimeValue(*whole);
    return true;
}

namespace {

// The fraction digits of a TIME_TAG without trailing zeros: as texts they
// order as the fractions do.
std::string_view FractionOf(std::string_view key) {
    const size_t dot = key.find('.');
    if (dot == std::string_view::npos)
        return {};
    std::string_view fraction = key.substr(dot + 1);
    while (!fraction.empty() && (fraction.back() == '0' || fraction.back() == ' '))
        fraction.remove_suffix(1);
    return fraction;
}

} // namespace

void TLastKey::Offer(TimeValue time, std::string_view key) {
    if (key.empty() || time < time_)
        return;
    const std::string_view fraction = FractionOf(key);
    if (time == time_ && fraction <= FractionOf(key_))
        return;
    time_ = time;
    if (fraction.empty())
        key_.clear();
    else
        key_.assign(key);
}

std::string TLastKey::KeyAt(TimeValue t) const {
    return t == time_ ? key_ : std::string();
}

TLeftOutRows::TLeftOutRows(TRunReport& report, const TSiteRec& entry, const char* summary)
    : report_(report), entry_(entry), summary_(summary) {}

void TLeftOutRows::Add(const std::string& line, std::string_view time) {
    if (report_.High()) {
        report_.Post(line);
        return;
    }
    if (++count_ == 1) {
        firstLine_ = line;
        first_.assign(time);
    }
    last_.assign(time);
}

void TLeftOutRows::Report() {
    if (count_ == 0)
        return;
    report_.Post(count_ == 1 ? firstLine_
                             : FormatText(summary_, {std::to_string(count_), entry_.Site,
                                                     entry_.Sensor, first_, last_}));
    count_ = 0;
}

TQueryRows::TQueryRows(TRunReport& report, TRowSource& rows, const TSiteRec& entry,
                       const TIniRecord& group, int32_t digits, const char* rowMessage,
                       std::string failure, int64_t& rowsRead)
    : report_(report), rows_(rows), entry_(entry), group_(group), digits_(digits),
      rowMessage_(rowMessage), failure_(std::move(failure)), rowsRead_(rowsRead),
      // With missing records the slots take the rows, reporting those off the grid.
      gridOnly_(!group.AddMissingRecords && IntervalOf(group) != 0),
      notReadings_(report, entry,
                   "%p values of \"%p.%p\" from \"%p\" to \"%p\" are not readings (empty, not a "
                   "number or too large); taken as missing") {}

bool TQueryRows::Read(TReading& reading) {
    if (ended_)
        return false;
    try {
        return ReadRow(reading);
    } catch (const TDatabaseError& error) {
        ended_ = true;
        throw TExportFailure(TExportFailure::TKind::Complete,
                             failure_ + ": " + EscapeControls(error.what()));
    }
}

// A cancel is answered and the user interface gets its turn every block of
// rows, which costs nothing per row.
void TQueryRows::CountRow() {
    constexpr int64_t RowsPerTurn = 1024;
    ++rowsRead_;
    if (++sinceTurn_ == RowsPerTurn) {
        sinceTurn_ = 0;
        report_.ProcessMessages();
    }
}

std::string TQueryRows::NotReading(std::string_view text, const std::string& time,
                                   double& value) const {
    // A double keeps 15 significant digits: beyond them a printed value would
    // show digits no sensor measured, and 1E308 would print 309 of them.
    constexpr double LargestReading = 1e15;
    if (text.find_first_not_of(' ') == std::string_view::npos)
        return FormatText("Value of \"%p.%p\" at \"%p\" is empty; taken as missing",
                          {entry_.Site, entry_.Sensor, time});
    const char* problem = nullptr;
    const std::optional<double> number = TOdbcQuery::FloatFromText(text);
    if (!number || !std::isfinite(*number))
        problem = "Value \"%p\" of \"%p.%p\" at \"%p\" is not a number; taken as missing";
    else if (std::fabs(*number) >= LargestReading)
        problem = "Value \"%p\" of \"%p.%p\" at \"%p\" is too large to be a reading; taken as "
                  "missing";
    if (problem != nullptr)
        return FormatText(problem, {EscapeControls(text), entry_.Site, entry_.Sensor, time});
    value = *number;
    return {};
}

bool TQueryRows::ReadRow(TReading& reading) {
    const char decimalSeparator = Regional().decimalSeparator;
    for (;;) {
        if (!rows_.Next()) {
            ended_ = true;
            notReadings_.Report();
            return false;
        }
        CountRow();
        TimeValue t = 0;
        if (!TimeTagSeconds(rows_.Time(), t)) {
            report_.Post(
                FormatText("Time \"%p\" of \"%p.%p\" is not a date and time; the row is left out",
                           {EscapeControls(rows_.Time()), entry_.Site, entry_.Sensor}));
            continue;
        }
        reading.timeText.clear();
        FormatAppend(reading.timeText, "%j", {t}, group_.Use24Hour);
        double value = 0;
        if (const std::string line = NotReading(rows_.Value(), reading.timeText, value);
            !line.empty()) {
            // One bad cell must not hold back the group's other readings.
            notReadings_.Add(line, reading.timeText);
            continue;
        }
        lastRowTime_ = t;
        // Decimals outside 0 to 9 print as 0, or as up to 9 with trailing zeros trimmed.
        reading.value.clear();
        FormatAppend(reading.value, "%1.*r", {digits_, value});
        if (decimalSeparator != '.')
            ReplaceChar(reading.value, '.', decimalSeparator);
        if (report_.High())
            report_.Post(FormatText(rowMessage_,
                                    {entry_.Site, entry_.Sensor, reading.timeText, reading.value}));
        if (gridOnly_ && !OnGrid(t, group_))
            continue;
        reading.time = t;
        reading.key.assign(rows_.Time());
        return true;
    }
}

TSlotFill::TSlotFill(TRunReport& report, TSeriesStream& rows, const TSiteRec& entry,
                     const TIniRecord& group, TimeValue start, TimeValue stop)
    : report_(report), rows_(rows), entry_(entry), group_(group), interval_(IntervalOf(group)),
      errorData_(report, entry,
                 "Error data: %p rows of \"%p.%p\" from \"%p\" to \"%p\" have no slot of the "
                 "data interval; left out.") {
    // Without a data interval there is no grid, and so no slot.
    if (interval_ == 0)
        return;
    // A reading at the stop belongs to the next window, one on the start was
    // exported by the run before.
    next_ = FirstGridInstantAfter(start, interval_, group.DataOffset);
    stop_ = stop;
    if (!report_.High())
        return;
    std::string time;
    for (int64_t slot = next_; slot < stop_; slot += interval_) {
        time.clear();
        FormatAppend(time, "%j", {slot}, group.Use24Hour);
        report_.Post(FormatText("Added missing data for \"%p.%p\" at \"%p\", %p",
                                {entry.Site, entry.Sensor, time, group.MissingData}));
    }
}

bool TSlotFill::RowAhead() {
    if (!rowHeld_)
        rowHeld_ = rows_.Next(row_);
    return rowHeld_;
}

void TSlotFill::PostErrorData() {
    errorData_.Add(FormatText("Error data: %p - %p.%p - %p.",
                              {row_.timeText, entry_.Site, entry_.Sensor, row_.value}),
                   row_.timeText);
}

bool TSlotFill::Read(TReading& reading) {
    if (next_ >= stop_) {
        for (; RowAhead(); rowHeld_ = false)
            PostErrorData();
        errorData_.Report();
        return false;
    }
    reading.time = next_;
    reading.timeText.clear();
    FormatAppend(reading.timeText, "%j", {reading.time}, group_.Use24Hour);
    reading.value = group_.MissingData;
    reading.key.clear();
    // Rows come in time order: one before this slot missed every slot.
    for (; RowAhead() && row_.time <= reading.time; rowHeld_ = false) {
        if (row_.time < reading.time) {
            PostErrorData();
            continue;
        }
        reading.value = row_.value;
        reading.key = row_.key;
    }
    next_ += interval_;
    return true;
}

TSecondaryRepair::TSecondaryRepair(TRunReport& report, TSeriesStream& primary,
                                   TSeriesStream& secondary, std::string missing)
    : report_(report), primary_(primary), secondary_(secondary), missing_(std::move(missing)) {}

bool TSecondaryRepair::Read(TReading& reading) {
    if (!pHeld_ && !pEnded_)
        pEnded_ = !(pHeld_ = primary_.Next(p_));
    if (!sHeld_ && !sEnded_)
        sEnded_ = !(sHeld_ = secondary_.Next(s_));
    int order = 0;
    if (pHeld_ && sHeld_) {
        if (p_.timeText != s_.timeText)
            order = p_.time < s_.time ? -1 : p_.time > s_.time ? 1 : 0;
    } else if (pHeld_) {
        order = -1;
    } else if (sHeld_) {
        order = 1;
    } else {
        return false;
    }
    if (order > 0) {
        // A missing primary value, which the secondary value replaces.
        std::swap(reading, s_);
        sHeld_ = false;
        if (reading.value != missing_ && report_.High())
            report_.Post(
                FormatText("Primary value at \"%p\" is missing, using secondary value - %p",
                           {reading.timeText, reading.value}));
        return true;
    }
    std::swap(reading, p_);
    pHeld_ = false;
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
    const std::string message =
        report_.High()
            ? FormatText(
                  "Both values positive. Primary value at \"%p\" is - %p , secondary value - %p",
                  {time, b, x})
            : std::string();
    if (ValueNumber(x) < ValueNumber(b))
        reading.value = x;
    if (!message.empty())
        report_.Post(message);
}

bool TLastDataRow::Read(TReading& reading) {
    if (!readings_.Next(reading))
        return false;
    if (!reading.key.empty()) {
        time_ = reading.time;
        key_ = reading.key;
    }
    return true;
}

bool EarliestHeld(const std::vector<TReading>& heads, const std::vector<char>& held,
                  TimeValue& earliest) {
    bool any = false;
    for (size_t i = 0; i < heads.size(); ++i) {
        if (held[i] && (!any || heads[i].time < earliest)) {
            earliest = heads[i].time;
            any = true;
        }
    }
    return any;
}
