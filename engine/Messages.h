#pragma once

// The numbered messages of an export. Operators search logs and manuals by
// number, so a text never changes its number, and a number is taken once
// among this catalogue and those of SHEF, the core and the editor; the "%p"
// places are filled by FormatText.

// A group's export: the group name, then the cause where one is known.
inline constexpr const char* ExportFailedText = "Error 1302: PollGroup %p: Data export failed: %p";
// Not numbered: the operator's own cancel is no error.
inline constexpr const char* ExportCancelledText =
    "PollGroup %p: Export cancelled; its files are as they were and its start time stays";
inline constexpr const char* OutputNotOpenedText =
    "Error 1303: PollGroup %p: Unable to open Output File: %p";

// A data query that failed, naming the site and the sensor; the run adds the
// driver's reason.
inline constexpr const char* PrimaryQueryFailedText =
    "Error 1307: Primary database query failed for \"%p.%p\"";
inline constexpr const char* SecondaryQueryFailedText =
    "Error 1308: Secondary database query failed for \"%p.%p\"";

// A sensor whose readings the moved start passed: the new start, then the
// seconds, the site, the sensor and its last reading, or the window's start.
inline constexpr const char* SensorLagsText =
    "Warning: start moved to \"%p\", %p seconds after the last reading of \"%p.%p\" at "
    "\"%p\"; its readings that arrive later are not exported (see SettleTime)";
inline constexpr const char* SensorSilentText =
    "Warning: start moved to \"%p\" with no reading of \"%p.%p\" since \"%p\"; its readings "
    "that arrive later are not exported (see SettleTime)";
