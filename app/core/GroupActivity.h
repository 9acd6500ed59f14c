#pragma once

#include "engine/ExportResult.h"
#include "support/TimeValue.h"

#include <cstdint>
#include <optional>
#include <string>

// What the last exports of one poll group did, for the window's table of
// groups: when it was tried and when it last succeeded, what the last run
// read and wrote, and the last failure.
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

    // Takes in a run that read from windowStart to windowEnd and ended at
    // time at; groupName names it in the error line.
    void Record(const TExportResult& result, const std::string& groupName, TimeValue at,
                TimeValue windowStart, TimeValue windowEnd);
    // The result as the table shows it: "12 rows", "no data", "Error 1307".
    std::string ResultText() const;
};
