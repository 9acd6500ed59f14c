#pragma once

#include "settings/GroupStore.h"
#include "support/TimeValue.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TRunReport;

// One reading of a series: its time (the whole second of its TIME_TAG), the
// time as printed, the value text, and the TIME_TAG of the data row it holds
// exactly as the driver gave it (empty for a slot that holds no row).
struct TReading {
    TimeValue time = 0;
    std::string timeText;
    std::string value;
    std::string key;
};

// The whole seconds of a TIME_TAG text, any fraction dropped, never rounded
// up; false when the text is no date and time.
bool TimeTagSeconds(std::string_view text, TimeValue& t);

// The latest time offered and the greatest TIME_TAG of that second: where a
// moved start stands exactly when the database keeps fractions of a second.
class TLastKey {
  public:
    void Offer(TimeValue time, std::string_view key);
    // The TIME_TAG of second t when it has a fraction; else empty, as the
    // whole-second start text then says all.
    std::string KeyAt(TimeValue t) const;

  private:
    TimeValue time_ = 0;
    std::string key_;
};

// The rows of one sensor that a run leaves out: posted one by one at High
// detail, else in one line per run, the row's own when it is the only one,
// otherwise summary (count, site, sensor, first and last time).
class TLeftOutRows {
  public:
    TLeftOutRows(TRunReport& report, const TSiteRec& entry, const char* summary);
    void Add(const std::string& line, std::string_view time);
    // Once the sensor's rows are read.
    void Report();

  private:
    TRunReport& report_;
    const TSiteRec entry_;
    const char* summary_;
    int64_t count_ = 0;
    std::string firstLine_;
    std::string first_;
    std::string last_;
};

// A series read forward in time order, one reading at a time, so that a run
// holds a few readings of each series however long its window is.
class TSeriesStream {
  public:
    virtual ~TSeriesStream() = default;
    // The next reading; false at the end, and from then on.
    bool Next(TReading& reading) {
        if (!Read(reading))
            return false;
        ++count_;
        return true;
    }
    // The readings given so far.
    int64_t Count() const { return count_; }

  protected:
    virtual bool Read(TReading& reading) = 0;

  private:
    int64_t count_ = 0;
};

// The group's data interval in seconds: one below 0 spans as much as its
// magnitude; only 0 means none.
int64_t IntervalOf(const TIniRecord& group);

// Whether a row at t lies on the group's grid of its data interval and
// offset; without an interval every row does.
bool OnGrid(TimeValue t, const TIniRecord& group);

// A series passed on as it is read, keeping its last reading that holds a
// data row.
class TLastDataRow final : public TSeriesStream {
  public:
    explicit TLastDataRow(TSeriesStream& readings) : readings_(readings) {}
    // 0 and empty before such a reading.
    TimeValue Time() const { return time_; }
    const std::string& Key() const { return key_; }

  protected:
    bool Read(TReading& reading) override;

  private:
    TSeriesStream& readings_;
    TimeValue time_ = 0;
    std::string key_;
};

// The earliest time of the next readings of several series, heads[i] being
// one where held[i] says so; false when no series holds one.
bool EarliestHeld(const std::vector<TReading>& heads, const std::vector<char>& held,
                  TimeValue& earliest);
