#pragma once

#include "app/core/GroupActivity.h"
#include "support/Result.h"

#include <functional>
#include <string>

class TScheduler;
struct TPollGroupTable;

// Each group's record in the text format of node exporter's textfile
// collector, labelled by group: the last attempt and success as Unix times
// (0 before the first), rows read and failures as counters, the number of the
// last error, the next export time while one is scheduled, and the lag of each
// sensor that the last successful export left behind.
std::string MetricsText(const TPollGroupTable& table, const TScheduler& scheduler,
                        const std::function<TGroupActivity(const std::string&)>& activityOf);

// The outcome of the last reading of the settings file, the start's or a
// reload's, as two gauges: success (1 or 0) and when, as a Unix time.
std::string SettingsLoadMetricsText(bool succeeded, TimeValue at);

// Replaces the file whole, readable by everyone (a collector of another
// account reads it). A failure says why it could not be written.
TResult WriteMetricsFile(const std::string& path, const std::string& text);
