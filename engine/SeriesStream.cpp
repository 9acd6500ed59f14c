#include "engine/SeriesStream.h"

#include "engine/DataList.h"
#include "engine/Expdata.h"
#include "engine/RowSource.h"
#include "odbc/DatabaseError.h"
#include "odbc/OdbcQuery.h"
#include "support/Format.h"
#include "support/Regional.h"
#include "support/TextOps.h"
#include "support/TimeText.h"

#include <charconv>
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

TQueryRows::TQueryRows(TExpdata& engine, TRowSource& rows, const TSiteRec& entry,
                       const TIniRecord& group, int32_t digits, const char* rowMessage,
                       std::string failure, int64_t& rowsRead)
    : engine_(engine), rows_(rows), entry_(entry), group_(group), digits_(digits),
      rowMessage_(rowMessage), failure_(std::move(failure)), rowsRead_(rowsRead),
      // With missing records the slots take the rows, reporting those off the grid.
      gridOnly_(!group.AddMissingRecords && IntervalOf(group) != 0) {}

bool TQueryRows::Read(TReading& reading) {
    if (ended_)
        return false;
    try {
        return ReadRow(reading);
    } catch (const TDatabaseError& error) {
        ended_ = true;
        throw TExportFailure(TExportFailure::TKind::Complete, failure_ + ": " + error.what());
    }
}

// Told in blocks, which costs nothing per row and still answers a cancel at
// once; the user interface gets its turn at the same time.
void TQueryRows::CountRow() {
    constexpr int64_t RowsPerReport = 1024;
    ++rowsRead_;
    if (++unreported_ == RowsPerReport) {
        engine_.RowsRead(unreported_);
        unreported_ = 0;
        engine_.ProcessMessages();
    }
}

bool TQueryRows::ReadRow(TReading& reading) {
    const char decimalSeparator = Regional().decimalSeparator;
    for (;;) {
        if (!rows_.Next()) {
            ended_ = true;
            engine_.RowsRead(unreported_);
            return false;
        }
        CountRow();
        const std::optional<double> tag = TOdbcQuery::DateTimeFromText(rows_.Time());
        if (!tag) {
            engine_.Post(
                FormatText("Time \"%p\" of \"%p.%p\" is not a date and time; the row is left out",
                           {std::string(rows_.Time()), entry_.Site, entry_.Sensor}));
            continue;
        }
        const TimeValue t = DateTimeToTimeValue(*tag);
        SetUse24HourConvention(group_.Use24Hour);
        reading.timeText.clear();
        FormatAppend(reading.timeText, "%j", {t});
        const std::optional<double> value = TOdbcQuery::FloatFromText(rows_.Value());
        if (!value) {
            // One bad cell must not hold back the group's other readings.
            engine_.Post(FormatText(
                "Value \"%p\" of \"%p.%p\" at \"%p\" is not a number; taken as missing",
                {std::string(rows_.Value()), entry_.Site, entry_.Sensor, reading.timeText}));
            continue;
        }
        // Decimals outside 0 to 9 print as 0, or as up to 9 with trailing zeros trimmed.
        reading.value.clear();
        FormatAppend(reading.value, "%1.*r", {digits_, *value});
        if (decimalSeparator != '.')
            ReplaceChar(reading.value, '.', decimalSeparator);
        if (engine_.High())
            engine_.Post(FormatText(rowMessage_,
                                    {entry_.Site, entry_.Sensor, reading.timeText, reading.value}));
        if (gridOnly_ && !OnGrid(t, group_))
            continue;
        reading.time = t;
        reading.tag = tag;
        return true;
    }
}

TSlotFill::TSlotFill(TExpdata& engine, TSeriesStream& rows, const TSiteRec& entry,
                     const TIniRecord& group, TimeValue start)
    : engine_(engine), rows_(rows), entry_(entry), group_(group), interval_(IntervalOf(group)) {
    // Without a data interval there is no grid, and so no slot.
    if (interval_ == 0)
        return;
    // A reading at the stop belongs to the next window, one on the start was
    // exported by the run before.
    next_ = FirstGridInstantAfter(start, interval_, group.DataOffset);
    stop_ = ParseTimeText(group.Stop, CurrentTime());
    if (!engine_.High())
        return;
    std::string time;
    for (int64_t slot = next_; slot < stop_; slot += interval_) {
        SetUse24HourConvention(group.Use24Hour);
        time.clear();
        FormatAppend(time, "%j", {slot});
        engine_.Post(FormatText("Added missing data for \"%p.%p\" at \"%p\", %p",
                                {entry.Site, entry.Sensor, time, group.MissingData}));
    }
}

bool TSlotFill::RowAhead() {
    if (!rowHeld_)
        rowHeld_ = rows_.Next(row_);
    return rowHeld_;
}

void TSlotFill::PostErrorData() const {
    engine_.Post(FormatText("Error data: %p - %p.%p - %p.",
                            {row_.timeText, entry_.Site, entry_.Sensor, row_.value}));
}

bool TSlotFill::Read(TReading& reading) {
    if (next_ >= stop_) {
        for (; RowAhead(); rowHeld_ = false)
            PostErrorData();
        return false;
    }
    reading.time = next_;
    SetUse24HourConvention(group_.Use24Hour);
    reading.timeText.clear();
    FormatAppend(reading.timeText, "%j", {reading.time});
    reading.value = group_.MissingData;
    reading.tag.reset();
    // Rows come in time order: one before this slot missed every slot.
    for (; RowAhead() && row_.time <= reading.time; rowHeld_ = false) {
        if (row_.time < reading.time) {
            PostErrorData();
            continue;
        }
        reading.value = row_.value;
        reading.tag = row_.tag;
    }
    next_ += interval_;
    return true;
}

TSecondaryRepair::TSecondaryRepair(TExpdata& engine, TSeriesStream& primary,
                                   TSeriesStream& secondary, std::string missing)
    : engine_(engine), primary_(primary), secondary_(secondary), missing_(std::move(missing)) {}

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
        if (reading.value != missing_ && engine_.High())
            engine_.Post(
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
        if (engine_.High())
            engine_.Post(FormatText(
                "Primary value at \"%p\" is missing, using secondary value - %p", {time, x}));
        reading.value = x;
        return;
    }
    if (x == missing_ || x == b)
        return;
    if (IsNegative(b) && !IsNegative(x)) {
        if (engine_.High())
            engine_.Post(FormatText("Primary value at \"%p\" is negative - %p, using "
                                    "secondary value - %p",
                                    {time, b, x}));
        reading.value = x;
        return;
    }
    const std::string message =
        engine_.High()
            ? FormatText(
                  "Both values positive. Primary value at \"%p\" is - %p , secondary value - %p",
                  {time, b, x})
            : std::string();
    if (ValueNumber(x) < ValueNumber(b))
        reading.value = x;
    if (!message.empty())
        engine_.Post(message);
}

bool TListStream::Read(TReading& reading) {
    if (next_ >= series_.Count())
        return false;
    reading.timeText.assign(series_.Times()[next_]);
    reading.value.assign(series_.Values()[next_]);
    reading.time = ScanTime(reading.timeText);
    reading.tag.reset();
    ++next_;
    return true;
}

void DrainInto(TSeriesStream& stream, TDataList& series) {
    TReading reading;
    while (stream.Next(reading))
        series.Append(reading.timeText, reading.value);
}
