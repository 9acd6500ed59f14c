#include "engine/SeriesStream.h"

#include "engine/ExportFailure.h"
#include "engine/GroupSettings.h"
#include "engine/RowSource.h"
#include "engine/RunReport.h"
#include "odbc/DatabaseError.h"
#include "odbc/OdbcQuery.h"
#include "support/Format.h"
#include "support/Regional.h"
#include "support/TextOps.h"
#include "support/TimeText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

int64_t IntervalOf(const TIniRecord& group) {
    return std::llabs(static_cast<int64_t>(group.DataInterval));
}

bool OnGrid(TimeValue t, const TIniRecord& group) {
    const int64_t interval = IntervalOf(group);
    return interval == 0 || (t - group.DataOffset) % interval == 0;
}

bool TimeTagSeconds(std::string_view text, TimeValue& t) {
    const size_t dot = text.find('.');
    if (dot != std::string_view::npos &&
        text.find_first_not_of("0123456789 ", dot + 1) != std::string_view::npos)
        return false;
    const std::optional<double> whole = TOdbcQuery::DateTimeFromText(text.substr(0, dot));
    if (!whole)
        return false;
    t = DateTimeToTimeValue(*whole);
    return true;
}

namespace {

// The fraction digits of a TIME_TAG without trailing zeros: as texts they
// order as the fractions do.
std::string_view FractionOf(std::string_view key) {
    const size_t dot = key.find('.');
    if (dot == std::string_view::npos)
        return {};
    std::string_view fraction = key.substr(dot + 1);
    while (!fraction.empty() && (fraction.back() == '0' || fraction.back() == ' '))
        fraction.remove_suffix(1);
    return fraction;
}

} // namespace

void TLastKey::Offer(TimeValue time, std::string_view key) {
    if (key.empty() || time < time_)
        return;
    const std::string_view fraction = FractionOf(key);
    if (time == time_ && fraction <= FractionOf(key_))
        return;
    time_ = time;
    if (fraction.empty())
        key_.clear();
    else
        key_.assign(key);
}

std::string TLastKey::KeyAt(TimeValue t) const {
    return t == time_ ? key_ : std::string();
}

TLeftOutRows::TLeftOutRows(TRunReport& report, const TSiteRec& entry, const char* summary)
    : report_(report), entry_(entry), summary_(summary) {}

void TLeftOutRows::Add(const std::string& line, std::string_view time) {
    if (report_.High()) {
        report_.Post(line);
        return;
    }
    if (++count_ == 1) {
        firstLine_ = line;
        first_.assign(time);
    }
    last_.assign(time);
}

void TLeftOutRows::Report() {
    if (count_ == 0)
        return;
    report_.Post(count_ == 1 ? firstLine_
                             : FormatText(summary_, {std::to_string(count_), entry_.Site,
                                                     entry_.Sensor, first_, last_}));
    count_ = 0;
}

bool TLastDataRow::Read(TReading& reading) {
    if (!readings_.Next(reading))
        return false;
    if (!reading.key.empty()) {
        time_ = reading.time;
        key_ = reading.key;
    }
    return true;
}

bool EarliestHeld(const std::vector<TReading>& heads, const std::vector<char>& held,
                  TimeValue& earliest) {
    bool any = false;
    for (size_t i = 0; i < heads.size(); ++i) {
        if (held[i] && (!any || heads[i].time < earliest)) {
            earliest = heads[i].time;
            any = true;
        }
    }
    return any;
}
