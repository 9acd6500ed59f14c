/*
 * Renders the poll groups' export activity and the result of loading the settings as Prometheus
 * text exposition, and writes that text to a file. MetricsText first collects each group's
 * activity once. It then emits one family per metric: a HELP and TYPE heading, followed by one
 * sample per group labelled with the group's name. Sensor lags instead get one sample per group
 * and sensor.
 */
#include "app/cli/Metrics.h"

#include "app/core/ExportPeriod.h"
#include "app/core/Scheduler.h"
#include "settings/PollGroupTable.h"
#include "settings/SettingsFileIO.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The name, type and help text of one metric family, as Heading writes them.
struct TMetric {
    const char* name;
    const char* type;
    const char* help;
};

constexpr TMetric LastAttempt = {"zurarezi_last_attempt_timestamp_seconds", "gauge",
                                 "When the poll group's last export was tried, as a Unix time; "
                                 "0 before the first."};
constexpr TMetric LastSuccess = {"zurarezi_last_success_timestamp_seconds", "gauge",
                                 "When the poll group's last export succeeded, as a Unix time; "
                                 "0 before the first."};
constexpr TMetric RowsRead = {"zurarezi_rows_read_total", "counter",
                              "Rows the poll group's successful exports read."};
constexpr TMetric Failures = {"zurarezi_export_failures_total", "counter",
                              "Exports of the poll group that failed."};
constexpr TMetric LastError = {"zurarezi_last_error_number", "gauge",
                               "The number of the message of the last export's failure; 0 "
                               "after a success or a failure without one."};
constexpr TMetric NextExport = {"zurarezi_next_export_timestamp_seconds", "gauge",
                                "When the poll group is exported next, as a Unix time."};
constexpr TMetric SensorLag = {"zurarezi_sensor_lag_seconds", "gauge",
                               "How far the poll group's last successful export moved its start "
                               "past the sensor's last reading, in seconds."};

constexpr TMetric ReloadSuccess = {"zurarezi_settings_reload_success", "gauge",
                                   "1 when the last reading of the settings file, at the start "
                                   "or on a reload, succeeded; 0 when it failed and the groups "
                                   "read before stayed."};
constexpr TMetric ReloadTime = {"zurarezi_settings_reload_timestamp_seconds", "gauge",
                                "When the settings file was last read or tried, as a Unix time."};

// Two comment lines, for example "# HELP name help" followed by "# TYPE name gauge".
std::string Heading(const TMetric& metric) {
    return std::string("# HELP ") + metric.name + " " + metric.help + "\n# TYPE " + metric.name +
           " " + metric.type + "\n";
}

// A label value with its backslashes, quotes and line ends escaped.
std::string LabelValue(const std::string& text) {
    std::string value;
    for (const char c : text) {
        // A backslash or quote gets a backslash in front of it; a line end is replaced by the two
        // characters backslash and n.
        if (c == '\\' || c == '"')
            value += '\\';
        if (c == '\n')
            value += "\\n";
        else
            value += c;
    }
    return value;
}

} // namespace

std::string MetricsText(const TPollGroupTable& table, const TScheduler& scheduler,
                        const std::function<TGroupActivity(const std::string&)>& activityOf) {
    // Groups are paired by index, up to the shorter of Names and Records.
    const size_t count = std::min(table.Names.size(), table.Records.size());
    std::vector<TGroupActivity> activities;
    for (size_t i = 0; i < count; ++i)
        activities.push_back(activityOf(table.Names[i]));
    std::string text;
    const auto heading = [&text](const TMetric& metric) { text += Heading(metric); };
    // When valueOf returns nullopt, that group's sample is dropped; the heading is still written
    // even when no group has a sample.
    const auto family = [&](const TMetric& metric, const auto& valueOf) {
        heading(metric);
        for (size_t i = 0; i < count; ++i) {
            if (const std::optional<int64_t> value = valueOf(i)) {
                text += std::string(metric.name) + "{group=\"" + LabelValue(table.Names[i]) +
                        "\"} " + std::to_string(*value) + "\n";
            }
        }
    };
    // A missing time becomes 0, matching the help text's "0 before the first".
    const auto timeOrZero = [](const std::optional<TimeValue>& t) {
        return std::optional<int64_t>(t ? UnixTime(*t) : 0);
    };
    // The activities are indexed like the table, so activities[i] belongs to Names[i].
    family(LastAttempt, [&](size_t i) { return timeOrZero(activities[i].LastAttempt); });
    family(LastSuccess, [&](size_t i) { return timeOrZero(activities[i].LastSuccess); });
    family(RowsRead, [&](size_t i) { return std::optional<int64_t>(activities[i].RowsReadTotal); });
    family(Failures, [&](size_t i) { return std::optional<int64_t>(activities[i].Failures); });
    // The error number counts only while a LastError text is present; an empty text gives 0,
    // whatever ErrorNumber holds.
    family(LastError, [&](size_t i) {
        return std::optional<int64_t>(activities[i].LastError.empty() ? 0
                                                                      : activities[i].ErrorNumber);
    });
    family(NextExport, [&](size_t i) -> std::optional<int64_t> {
        // There is no sample while the timer is off, the group is disabled or never due, or the
        // scheduler holds no next time for this index.
        if (!scheduler.Timer().Enabled() || !table.Records[i].Enable ||
            NeverDueReason(table.Records[i]) || i >= scheduler.NextTimes().size())
            return std::nullopt;
        return UnixTime(scheduler.NextTimes()[i]);
    });
    // One sample per lagging sensor, so that an alert names the sensor.
    heading(SensorLag);
    for (size_t i = 0; i < count; ++i) {
        for (const TSensorLag& lag : activities[i].Lags) {
            text += std::string(SensorLag.name) + "{group=\"" + LabelValue(table.Names[i]) +
                    "\",site=\"" + LabelValue(lag.Site) + "\",sensor=\"" + LabelValue(lag.Sensor) +
                    "\"} " + std::to_string(lag.Seconds) + "\n";
        }
    }
    return text;
}

std::string SettingsLoadMetricsText(bool succeeded, TimeValue at) {
    // Two unlabelled samples. For example, a failed load at Unix time 1000 gives
    // "zurarezi_settings_reload_success 0" and "zurarezi_settings_reload_timestamp_seconds 1000".
    return Heading(ReloadSuccess) + ReloadSuccess.name + (succeeded ? " 1\n" : " 0\n") +
           Heading(ReloadTime) + ReloadTime.name + " " + std::to_string(UnixTime(at)) + "\n";
}

// Success is an empty TResult; a failure carries the strerror text of errno as it stands after
// ReplaceFileContents returned false.
TResult WriteMetricsFile(const std::string& path, const std::string& text) {
    // Readable by the collector's account; a file that exists keeps its mode.
    if (!ReplaceFileContents(path, text, 0644))
        return TResult::Failed(std::strerror(errno));
    return {};
}
