#include "engine/DayFile.h"

#include "support/Format.h"
#include "support/TextOps.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The first "#" followed by two digits, or npos.
size_t FindCount(std::string_view name) {
    for (size_t i = name.find('#'); i != std::string_view::npos; i = name.find('#', i + 1)) {
        if (i + 2 < name.size() && IsDigit(name[i + 1]) && IsDigit(name[i + 2]))
            return i;
    }
    return std::string_view::npos;
}

void CutDown(int32_t& value, int32_t count) {
    value = count * (value / count);
}

} // namespace

TDayFile::TDayFile(std::string_view fileTemplate, std::string_view defaultExtension,
                   std::string_view defaultDirectory)
    : template_(fileTemplate) {
    QualifyFileName(template_, defaultDirectory, defaultExtension);
    const size_t hash = FindCount(template_);
    if (hash != std::string::npos) {
        count_ = (template_[hash + 1] - '0') * 10 + (template_[hash + 2] - '0');
        // "#00" would cut every value down by dividing by zero; one unit per file is meant.
        if (count_ == 0)
            count_ = 1;
        template_.erase(hash, 3);
    }
    year4_ = template_.find("yyyy");
    if (year4_ == Absent)
        year2_ = template_.find("yy");
    month_ = template_.find("mm");
    day_ = template_.find("dd");
    hour_ = template_.find("hh");
    minute_ = template_.find("mi");
    hasPlaceholder_ = year4_ != Absent || year2_ != Absent || month_ != Absent || day_ != Absent ||
                      hour_ != Absent || minute_ != Absent;
    name_ = template_;
}

const std::string& TDayFile::NameFor(TimeValue t, bool use24Hour) {
    if (!hasPlaceholder_)
        return name_;
    int32_t year, month, day, hour, minute, second;
    DecodeTimeValue(t, year, month, day, hour, minute, second, use24Hour);
    if (minute_ != Absent)
        CutDown(minute, count_);
    else if (hour_ != Absent)
        CutDown(hour, count_);
    else if (day_ != Absent)
        CutDown(day, count_);
    else if (month_ != Absent)
        CutDown(month, count_);
    else
        CutDown(year, count_);
    const std::string stamp = FormatText("%04w%02w%02w%02w%02w", {year, month, day, hour, minute});
    auto put = [&](size_t position, size_t from) {
        if (position != Absent)
            name_.replace(position, 2, stamp, from, 2);
    };
    if (year4_ != Absent)
        name_.replace(year4_, 4, stamp, 0, 4);
    else
        put(year2_, 2);
    put(month_, 4);
    put(day_, 6);
    put(hour_, 8);
    put(minute_, 10);
    return name_;
}
