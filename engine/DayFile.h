#pragma once

#include "support/TimeValue.h"

#include <string>
#include <string_view>

// A file name template whose "yyyy", "yy", "mm", "dd", "hh" and "mi" stand for
// the date and time of a record, so that records spread over one file per
// period. A "#" with two digits sets how many units of the finest placeholder
// one file spans (h_yyyymmddhh#06.txt: one file per six hours).
class TDayFile {
  public:
    TDayFile(std::string_view fileTemplate, std::string_view defaultExtension,
             std::string_view defaultDirectory);

    // The name for a record at t, under the group's 24-hour convention
    // (use24Hour); the template itself when it has no placeholder.
    const std::string& NameFor(TimeValue t, bool use24Hour);

    const std::string& Template() const { return template_; }
    bool HasPlaceholder() const { return hasPlaceholder_; }
    int32_t PeriodCount() const { return count_; }

  private:
    static constexpr size_t Absent = std::string::npos;

    std::string template_;
    std::string name_;
    bool hasPlaceholder_ = false;
    size_t year4_ = Absent;
    size_t year2_ = Absent;
    size_t month_ = Absent;
    size_t day_ = Absent;
    size_t hour_ = Absent;
    size_t minute_ = Absent;
    int32_t count_ = 1;
};
