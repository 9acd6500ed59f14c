#pragma once

#include "engine/ExportResult.h"
#include "support/Result.h"
#include "support/TimeValue.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TIniFile;

// The counters of a group's exports. Every program on one settings file adds
// its runs to those in the activity file, so that they only ever grow.
struct TActivityCounts {
    int64_t RowsRead = 0;
    int64_t Failures = 0;

    TActivityCounts& operator+=(const TActivityCounts& other);
};

// What the exports of one poll group did, for the window's table of groups,
// the groups listing and the metrics file: when it was last tried and when it
// last succeeded, what the last run read and wrote, the last failure, and
// counts over every run since the record began.
struct TGroupActivity {
    std::optional<TimeValue> LastAttempt;
    std::optional<TimeValue> LastSuccess;
    // Of the last run that succeeded.
    int64_t RowsRead = 0;
    bool DataExported = false;
    std::string OutputFile;
    // The times the last run that succeeded read between: its start and its
    // stop as they stood when it began.
    TimeValue WindowStart = 0;
    TimeValue WindowEnd = 0;
    // Of the last run, when it failed: its status line and the number of its
    // "Error" message (0 without one). Empty after a success.
    std::string LastError;
    int ErrorNumber = 0;
    // The last run was cancelled by the operator.
    bool Cancelled = false;
    // The exact TIME_TAG the group's start was last moved to, when it had a
    // fraction of a second: the settings file holds whole seconds only.
    std::string StartKey;
    // The sensors that the last run that succeeded left behind its moved start.
    std::vector<TSensorLag> Lags;
    // The rows read by every run that succeeded, and the runs that failed.
    int64_t RowsReadTotal = 0;
    int64_t Failures = 0;

    // Takes in a run that read from windowStart to windowEnd and ended at
    // time at; groupName names it in the error line. Gives what the run
    // added to the counters.
    TActivityCounts Record(const TExportResult& result, const std::string& groupName, TimeValue at,
                           TimeValue windowStart, TimeValue windowEnd);
    // The result as the table shows it: "12 rows", "no data", "Error 1307",
    // "cancelled".
    std::string ResultText() const;
};

// The activity of the groups of a settings file is kept beside it, so that
// every program on that file, and every later start, sees the same record.
std::string ActivityFileOf(const std::string& settingsFile);
// The records in the file, by group name; none when it is missing or does not read.
std::map<std::string, TGroupActivity> ReadActivityFile(const std::string& path);
// Puts one group's record into the file, keeping the others'; its counters are
// the file's plus added, and activity takes them once they are written. Only
// under the settings file's lock, or another program's runs may be lost. The
// file is replaced whole or not at all. A failure says why it could not be written.
TResult AddGroupActivity(const std::string& path, const std::string& groupName,
                         TGroupActivity& activity, const TActivityCounts& added);

// A lagging sensor as a note: "SITE01.RAIN lags 3600 s".
std::string LagText(const TSensorLag& lag);

// Seconds since 1970 UTC of a time value, which counts local clock time.
int64_t UnixTime(TimeValue t);
