#pragma once

#include "engine/SeriesStream.h"

#include <cstdint>
#include <string>
#include <string_view>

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
