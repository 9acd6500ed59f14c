#include "app/cli/GroupListing.h"

#include "app/core/ExportPeriod.h"
#include "settings/IniValues.h"
#include "settings/PollGroupTable.h"
#include "support/Format.h"
#include "support/TextOps.h"

#include <algorithm>
#include <optional>

namespace {

bool KnownFormat(const std::string& format) {
    const std::string upper = AsciiUpper(format);
    return upper == "ASCII" || upper == "EXCEL" || upper == "MIKE11" || upper == "SHEF";
}

} // namespace

std::vector<std::vector<std::string>> GroupRows(const TPollGroupTable& table, TimeValue now) {
    std::vector<std::vector<std::string>> rows = {{"GROUP", "FORMAT", "ENABLED", "SCHEDULE",
                                                   "NEXT EXPORT", "START", "STOP", "OUTPUT FILE",
                                                   "NOTE"}};
    const size_t count = std::min(table.Names.size(), table.Records.size());
    for (size_t i = 0; i < count; ++i) {
        const TIniRecord& group = table.Records[i];
        const std::optional<std::string> neverDue = NeverDueReason(group);
        std::string next = "never";
        std::string note;
        if (neverDue) {
            note = "never exported: " + *neverDue;
        } else {
            next = FormatText(
                "%j", {NextExportTime(now, group.TypeInterval, group.Interval, group.BaseTime)});
            if (!KnownFormat(group.Format))
                note = "never exported: unknown format \"" + group.Format + "\"";
        }
        // What did not read in the group's settings, after the reason it never runs.
        for (const TSettingsWarning& warning : table.Warnings) {
            if (SameText(warning.group, table.Names[i]))
                note = JoinNonEmpty(note, "; ", warning.Detail());
        }
        rows.push_back({table.Names[i], group.Format, YesNo(group.Enable), ScheduleText(group),
                        next, group.Start, group.Stop, group.OutputFile, note});
    }
    return rows;
}

std::string AlignColumns(const std::vector<std::vector<std::string>>& rows) {
    std::vector<size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    }
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                line += "  ";
            line += row[c];
            if (c + 1 < row.size())
                line.append(widths[c] - row[c].size(), ' ');
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text += line + "\n";
    }
    return text;
}
