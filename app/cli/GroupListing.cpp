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

std::string Json(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (u < 0x20) {
            constexpr const char* Hex = "0123456789abcdef";
            quoted += "\\u00";
            quoted += Hex[u >> 4];
            quoted += Hex[u & 15];
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string Json(bool value) {
    return value ? "true" : "false";
}

std::string Json(int64_t value) {
    return std::to_string(value);
}

// The time as text and as Unix time, under the two keys.
std::string JsonTime(const std::string& key, std::optional<TimeValue> time) {
    const TConventionOff convention;
    if (!time)
        return Json(key) + ": null, " + Json(key + "Unix") + ": null";
    return Json(key) + ": " + Json(FormatText("%j", {*time})) + ", " + Json(key + "Unix") + ": " +
           Json(UnixTime(*time));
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

std::string GroupsJson(const std::string& settingsFile, const TPollGroupTable& table,
                       const std::function<TGroupActivity(const std::string&)>& activityOf,
                       TimeValue now) {
    const std::vector<std::vector<std::string>> rows = GroupRows(table, now);
    std::string text = "{\"settingsFile\": " + Json(settingsFile) + ", \"groups\": [";
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string>& row = rows[i];
        const TIniRecord& group = table.Records[i - 1];
        const TGroupActivity activity = activityOf(row[0]);
        std::optional<TimeValue> next;
        if (TimeValue t = 0; row[4] != "never" && ScanText(row[4], "%j", {&t}))
            next = t;
        text += i > 1 ? ",\n  {" : "\n  {";
        text += "\"name\": " + Json(row[0]) + ", \"format\": " + Json(row[1]) +
                ", \"enabled\": " + Json(group.Enable) + ", \"schedule\": " + Json(row[3]) + ", " +
                JsonTime("nextExport", next) + ", \"start\": " + Json(row[5]) +
                ", \"stop\": " + Json(row[6]) + ", \"outputFile\": " + Json(row[7]) +
                ", \"note\": " + Json(row[8]) + ", " +
                JsonTime("lastAttempt", activity.LastAttempt) + ", " +
                JsonTime("lastSuccess", activity.LastSuccess) +
                ", \"rowsRead\": " + Json(activity.RowsRead) +
                ", \"dataExported\": " + Json(activity.DataExported) +
                ", \"rowsReadTotal\": " + Json(activity.RowsReadTotal) +
                ", \"failures\": " + Json(activity.Failures) +
                ", \"lastErrorNumber\": " + Json(static_cast<int64_t>(activity.ErrorNumber)) +
                ", \"lastError\": " + Json(activity.LastError) + "}";
    }
    return text + (rows.size() > 1 ? "\n]}\n" : "]}\n");
}
