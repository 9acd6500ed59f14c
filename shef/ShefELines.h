#pragma once

#include "support/TimeValue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// A SHEF line longer than this is not a valid record for the decoders.
inline constexpr size_t ShefLineLimit = 1000;

// The data interval of an .E message: its unit letter ("H" hours, "N"
// minutes, "S" seconds, empty for none) and its count of units.
struct TShefInterval {
    std::string letter;
    int32_t count = 0;

    bool operator==(const TShefInterval&) const = default;
};

// The fields of an .E message in front of its values, as they are written.
struct TShefEHead {
    std::string station;
    TimeValue first = 0;
    std::string timeZone;
    std::string units;
    std::string element;
    TShefInterval interval;
};

// The lines of one .E message, each given to the sink once it is whole, so
// that a message of any length holds one line: a single line, or, when that
// would pass the line limit, the first line and continuation lines ".E1",
// ".E2", ..., each within the limit and each value with its "/" on one line.
class TShefELines {
  public:
    using TSink = std::function<void(const std::string& line)>;

    TShefELines(const TShefEHead& head, TSink sink);
    void Add(std::string_view value);
    // Gives the last line.
    void End();

  private:
    TSink sink_;
    std::string line_;
    size_t lineStart_ = 0;
    int continuation_ = 0;
};
