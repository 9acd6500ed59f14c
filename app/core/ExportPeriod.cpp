#include "app/core/ExportPeriod.h"

#include "settings/IniValues.h"
#include "support/Format.h"
#include "support/TimeText.h"

namespace {

constexpr uint8_t CustomPeriod = 6;
constexpr uint8_t MonthlyPeriod = 5;

uint8_t PeriodType(uint8_t typeInterval) {
    return static_cast<uint8_t>(typeInterval % 128);
}

} // namespace

TimeValue NextExportTime(TimeValue now, uint8_t typeInterval, int32_t interval, int32_t baseTime) {
    const uint8_t type = PeriodType(typeInterval);
    if (type < MonthlyPeriod)
        return NextAlignedTime(now, ExportPeriods[type], baseTime);
    if (type == MonthlyPeriod)
        return ParseTimeText("NEXT MONTH", now) + baseTime;
    if (type == CustomPeriod)
        return NextAlignedTime(now, interval, baseTime);
    return 0;
}

std::optional<std::string> NeverDueReason(const TIniRecord& group) {
    const uint8_t type = PeriodType(group.TypeInterval);
    if (type > CustomPeriod)
        return FormatText("TypeInterval %w names no export period", {group.TypeInterval});
    if (type == CustomPeriod && group.Interval < 0)
        return FormatText("Interval %w is below 0", {group.Interval});
    return std::nullopt;
}

std::string ScheduleText(const TIniRecord& group) {
    static constexpr const char* names[] = {"hourly", "every 6 hours",    "every 12 hours",
                                            "daily",  "weekly on Monday", "monthly"};
    const uint8_t type = PeriodType(group.TypeInterval);
    std::string period;
    if (type <= MonthlyPeriod)
        period = names[type];
    else if (type == CustomPeriod)
        period = "every " + FormatDuration(group.Interval);
    else
        return FormatText("TypeInterval %w", {group.TypeInterval});
    return period + " at +" + FormatDuration(group.BaseTime);
}
