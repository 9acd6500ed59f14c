#include "engine/SlotFill.h"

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

} // namespace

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
