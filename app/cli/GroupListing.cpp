/*
 * Turns a loaded poll group table into the groups command's listing. GroupRows builds one text row
 * per group from its record, its next export time, the settings warnings that name it, its
 * problems and the lags in its activity. AlignColumns lays those rows out as plain text.
 * GroupsJson reads the same rows back and adds each group's activity counters and times.
 * NeverExportedReason feeds both the NEXT EXPORT column and the note, so the two agree on which
 * groups never run.
 */
#include "app/cli/GroupListing.h"

#include "app/core/ExportPeriod.h"
#include "settings/IniValues.h"
#include "settings/PollGroupTable.h"
#include "support/Format.h"
#include "support/TextOps.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <optional>

namespace {

// The text is upper-cased first, so "mike11" and "Mike11" count as known, the same as "MIKE11".
bool KnownFormat(const std::string& format) {
    const std::string upper = AsciiUpper(format);
    return upper == "ASCII" || upper == "EXCEL" || upper == "MIKE11" || upper == "SHEF";
}

QJsonValue Text(const std::string& text) {
    return QString::fromStdString(text);
}

// The time as text and as Unix time, under the two keys; null without one.
void PutTime(QJsonObject& object, const QString& key, std::optional<TimeValue> time) {
    // Both keys are always written, so a consumer sees, for example, "lastAttempt" and
    // "lastAttemptUnix" as null together rather than missing.
    object[key] = time ? Text(FormatText("%j", {*time})) : QJsonValue();
    object[key + "Unix"] = time ? QJsonValue(static_cast<qint64>(UnixTime(*time))) : QJsonValue();
}

QJsonArray LagsJson(const std::vector<TSensorLag>& lags) {
    QJsonArray array;
    for (const TSensorLag& lag : lags) {
        // A LastReading of 0 gives null, while lag_seconds is always a number.
        array.append(QJsonObject{{"site", Text(lag.Site)},
                                 {"sensor", Text(lag.Sensor)},
                                 {"last_reading", lag.LastReading != 0
                                                      ? Text(FormatText("%j", {lag.LastReading}))
                                                      : QJsonValue()},
                                 {"lag_seconds", static_cast<qint64>(lag.Seconds)}});
    }
    return array;
}

} // namespace

std::string NeverExportedReason(const TIniRecord& group) {
    // A never-due reason takes precedence over an unknown format, so a group with both problems
    // shows only why it is never due.
    if (const std::optional<std::string> neverDue = NeverDueReason(group))
        return *neverDue;
    if (!KnownFormat(group.Format))
        return "unknown format \"" + group.Format + "\"";
    return {};
}

std::vector<std::vector<std::string>>
GroupRows(const TPollGroupTable& table,
          const std::function<TGroupActivity(const std::string&)>& activityOf, TimeValue now,
          const TGroupProblemsOf& problemsOf) {
    std::vector<std::vector<std::string>> rows = {{"GROUP", "FORMAT", "ENABLED", "SCHEDULE",
                                                   "NEXT EXPORT", "START", "STOP", "OUTPUT FILE",
                                                   "NOTE"}};
    // Names and Records are walked in step; if one is longer, its extra entries get no row.
    const size_t count = std::min(table.Names.size(), table.Records.size());
    for (size_t i = 0; i < count; ++i) {
        const TIniRecord& group = table.Records[i];
        std::string next = "never";
        std::string note;
        // The next time is computed only for a group that can become due; otherwise the column
        // keeps "never", which GroupsJson reads back as null.
        if (!NeverDueReason(group))
            next = FormatText(
                "%j", {NextExportTime(now, group.TypeInterval, group.Interval, group.BaseTime)});
        if (const std::string never = NeverExportedReason(group); !never.empty())
            note = "never exported: " + never;
        // What did not read in the group's settings, after the reason it never runs.
        for (const TSettingsWarning& warning : table.Warnings) {
            // When several warnings match one group, all of them go into its note, in the order
            // the table lists them.
            if (SameText(warning.group, table.Names[i]))
                note = JoinNonEmpty(note, "; ", warning.Detail());
        }
        // problemsOf may be empty (the default), and then no problems are looked for.
        if (problemsOf) {
            for (const std::string& problem : problemsOf(i))
                note = JoinNonEmpty(note, "; ", problem);
        }
        for (const TSensorLag& lag : activityOf(table.Names[i]).Lags)
            note = JoinNonEmpty(note, "; ", LagText(lag));
        rows.push_back({table.Names[i], group.Format, YesNo(group.Enable), ScheduleText(group),
                        next, group.Start, group.Stop, group.OutputFile, note});
    }
    // A group the list names without its section was not loaded: its row
    // holds only the note.
    for (const TSettingsWarning& warning : table.Warnings) {
        // A warning for a loaded group was already put in that group's row above; only names
        // absent from Names get a row of their own.
        const bool loaded =
            std::any_of(table.Names.begin(), table.Names.end(),
                        [&](const std::string& name) { return SameText(name, warning.group); });
        // Warnings with no group belong to the group list itself and get no row here.
        if (!warning.group.empty() && !loaded)
            rows.push_back({warning.group, "", "", "", "never", "", "", "", warning.Detail()});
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
            // Padding is added only before a following column. With widths 5 and 6, the row {"a",
            // "ASCII"} becomes "a", four blanks, the two separating blanks, then "ASCII".
            if (c + 1 < row.size())
                line.append(widths[c] - row[c].size(), ' ');
        }
        // Empty trailing columns still leave their separators and padding behind; trimming removes
        // them, so no line ends in blanks.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text += line + "\n";
    }
    return text;
}

std::string GroupsJson(const std::string& settingsFile, const TPollGroupTable& table,
                       const std::function<TGroupActivity(const std::string&)>& activityOf,
                       TimeValue now, const TGroupProblemsOf& problemsOf) {
    const std::vector<std::vector<std::string>> rows =
        GroupRows(table, activityOf, now, problemsOf);
    QJsonArray groups;
    // Row 0 is the heading, so groups start at index 1. Each row's columns are read by position,
    // in the order GroupRows puts them.
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string>& row = rows[i];
        const TGroupActivity activity = activityOf(row[0]);
        std::optional<TimeValue> next;
        // The next export time is recovered by scanning the row's text with the same "%j" format;
        // "never", or text that does not scan, leaves it null.
        if (TimeValue t = 0; row[4] != "never" && ScanText(row[4], "%j", {&t}))
            next = t;
        QJsonObject group{{"name", Text(row[0])},
                          {"format", Text(row[1])},
                          {"enabled", row[2] == "YES"},
                          {"schedule", Text(row[3])},
                          {"start", Text(row[5])},
                          {"stop", Text(row[6])},
                          {"outputFile", Text(row[7])},
                          {"note", Text(row[8])},
                          {"rowsRead", static_cast<qint64>(activity.RowsRead)},
                          {"dataExported", activity.DataExported},
                          {"rowsReadTotal", static_cast<qint64>(activity.RowsReadTotal)},
                          {"failures", static_cast<qint64>(activity.Failures)},
                          {"lastErrorNumber", activity.ErrorNumber},
                          {"lastError", Text(activity.LastError)}};
        group["lags"] = LagsJson(activity.Lags);
        PutTime(group, "nextExport", next);
        PutTime(group, "lastAttempt", activity.LastAttempt);
        PutTime(group, "lastSuccess", activity.LastSuccess);
        groups.append(group);
    }
    // Raised only when a field is removed or changes its meaning; new fields keep it.
    const QJsonObject root{
        {"version", 1}, {"settingsFile", Text(settingsFile)}, {"groups", groups}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
}
