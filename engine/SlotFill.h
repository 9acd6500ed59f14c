#pragma once

#include "engine/SeriesStream.h"

#include <cstdint>
#include <string>
#include <string_view>

// The slots of a group that adds missing records: every grid instant after
// the start and before the stop, holding the missing data text unless a row
// of its time came (the last of them when several did). A row without a slot
// is posted as error data.
class TSlotFill final : public TSeriesStream {
  public:
    // At High detail the added slots are posted at once, as they are decided.
    // The slots lie after start and before stop.
    TSlotFill(TRunReport& report, TSeriesStream& rows, const TSiteRec& entry,
              const TIniRecord& group, TimeValue start, TimeValue stop);

  protected:
    bool Read(TReading& reading) override;

  private:
    bool RowAhead();
    void PostErrorData();

    TRunReport& report_;
    TSeriesStream& rows_;
    const TSiteRec entry_;
    const TIniRecord group_;
    int64_t interval_ = 0;
    TimeValue next_ = 0;
    TimeValue stop_ = 0;
    TReading row_;
    bool rowHeld_ = false;
    TLeftOutRows errorData_;
};
