#pragma once

#include "engine/SeriesStream.h"

#include <cstdint>
#include <string>
#include <string_view>

class TRowSource;

// The rows of a sensor's data query as readings. A row whose time does not
// read is posted and left out; a value that is no reading (NULL, empty, not
// a number, infinite, too large to print) is reported and left out, which
// makes it a missing reading; so is, silently, a row off the grid when the
// group has a data interval and adds no missing records. A query that fails
// while it is read raises a TExportFailure: failure, then the driver's
// reason. rowMessage is posted per row at High detail.
class TQueryRows final : public TSeriesStream {
  public:
    TQueryRows(TRunReport& report, TRowSource& rows, const TSiteRec& entry, const TIniRecord& group,
               int32_t digits, const char* rowMessage, std::string failure, int64_t& rowsRead);

    // The time of the latest row with a reading, on the grid or not; 0 before one.
    TimeValue LastRowTime() const { return lastRowTime_; }

  protected:
    bool Read(TReading& reading) override;

  private:
    bool ReadRow(TReading& reading);
    // Empty when the value text is a reading (then in value), else the line
    // that says why it is not.
    std::string NotReading(std::string_view text, const std::string& time, double& value) const;
    void CountRow();

    TRunReport& report_;
    TRowSource& rows_;
    const TSiteRec entry_;
    const TIniRecord group_;
    const int32_t digits_;
    const char* rowMessage_;
    const std::string failure_;
    int64_t& rowsRead_;
    bool gridOnly_ = false;
    bool ended_ = false;
    int64_t sinceTurn_ = 0;
    TimeValue lastRowTime_ = 0;
    TLeftOutRows notReadings_;
};
