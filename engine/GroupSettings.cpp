#include "engine/GroupSettings.h"

#include "engine/ExportFailure.h"
#include "engine/SeriesStream.h"
#include "support/Format.h"
#include "support/TextOps.h"
#include "support/TimeText.h"

#include <algorithm>
#include <utility>

std::string SeparatorText(const TASCIIRec& options) {
    if (AsciiUpper(options.Separator) == "BLANK")
        return std::string(static_cast<size_t>(std::max(options.BlankNum, 0)), ' ');
    return options.Separator;
}

void FillWritingDefaults(TASCIIRec& options) {
    if (options.DateFormat.empty())
        options.DateFormat = "MM/DD/YYYY";
    if (options.TimeFormat.empty())
        options.TimeFormat = "HH:MM:SS";
    // assign(), not = ",": GCC 12 at -O3 warns falsely (-Wrestrict) on the literal.
    if (options.Separator.empty())
        options.Separator.assign(1, ',');
}

TimeValue ScanTime(std::string_view text) {
    TimeValue t = 0;
    ScanText(text, "%j", {&t});
    return t;
}

TimeValue StartOrZero(const TIniRecord& group) {
    TimeValue start = 0;
    return ScanText(group.Start, "%j", {&start}) ? start : 0;
}

TimeValue WindowStop(const TIniRecord& group, TimeValue now, bool use24Hour) {
    return ParseTimeText(group.Stop, now, use24Hour) - std::max(group.SettleTime, 0);
}

std::string StartKeyOf(const TIniRecord& group) {
    TimeValue keySecond = 0;
    if (group.StartKey.empty() || !TimeTagSeconds(group.StartKey, keySecond) ||
        keySecond != StartOrZero(group))
        return {};
    return group.StartKey;
}

std::vector<std::string> GroupRefusals(const TIniRecord& group, TimeValue now) {
    std::vector<std::string> refusals;
    // The table name is the one setting pasted into the SQL text: only the
    // two data tables may get there.
    const std::string table = AsciiUpper(group.DataTable);
    if (table != "NV_DATA1" && table != "NV_PPDATA1")
        refusals.push_back(
            FormatText("DataTable \"%p\" is neither NV_DATA1 nor NV_PPDATA1", {group.DataTable}));
    // A typo would otherwise read as 1985 or as this hour, and an instant
    // outside the time values handled would give garbage.
    for (const auto& [key, text] : {std::pair{"Start", &group.Start}, {"Stop", &group.Stop}}) {
        if (std::string refusal = TimeTextRefusal(key, *text, now); !refusal.empty())
            refusals.push_back(std::move(refusal));
    }
    const std::string format = AsciiUpper(group.Format);
    if (group.AddMissingRecords && group.DataInterval == 0 && format != "SHEF")
        refusals.emplace_back("Add Missing records checked, but Data Interval is 00:00:00. Please "
                              "specify a Data Interval.");
    return refusals;
}

void CheckGroup(const TIniRecord& group) {
    const std::vector<std::string> refusals = GroupRefusals(group, CurrentTime());
    if (!refusals.empty())
        throw TExportFailure(TExportFailure::TKind::Other, refusals.front());
}
