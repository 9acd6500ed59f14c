#pragma once

#include "settings/GroupStore.h"
#include "support/TimeValue.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TRunReport;
class TRowSource;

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

// Whether a row at t lies on the group's grid of its data interval and
// offset; without an interval every row does.
bool OnGrid(TimeValue t, const TIniRecord& group);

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

// A primary series repaired with the secondary one: readings of one time
// pair up, the repair rule choosing the value; a time of the primary alone
// stays, a time of the secondary alone is a reading the primary lacks.
class TSecondaryRepair final : public TSeriesStream {
  public:
    TSecondaryRepair(TRunReport& report, TSeriesStream& primary, TSeriesStream& secondary,
                     std::string missing);

  protected:
    bool Read(TReading& reading) override;

  private:
    void Repair(TReading& reading) const;

    TRunReport& report_;
    TSeriesStream& primary_;
    TSeriesStream& secondary_;
    const std::string missing_;
    TReading p_;
    TReading s_;
    bool pHeld_ = false;
    bool sHeld_ = false;
    bool pEnded_ = false;
    bool sEnded_ = false;
};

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
