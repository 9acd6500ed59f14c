#pragma once

// The program's numbered messages, each number taken once. Operators search
// logs and manuals by number, so a text here never changes its number; the
// "%p" places are filled by FormatText.

// Databases.
inline constexpr const char* NoConnectionText = "Error 1300: Unable to connect to database";
inline constexpr const char* NoConnectionBecauseText =
    "Error 1300: Unable to connect to database: %p";
inline constexpr const char* CloseFailedText = "Error 1301: Unable to close database %p: %p";
inline constexpr const char* ConnectFailedText = "Error 1312: Unable to connect to database - %p";

// A group's export: the group name, then the cause where one is known.
inline constexpr const char* ExportFailedText = "Error 1302: PollGroup %p: Data export failed: %p";
// Not numbered: the operator's own cancel is no error.
inline constexpr const char* ExportCancelledText =
    "PollGroup %p: Export cancelled; its files are as they were and its start time stays";
inline constexpr const char* OutputNotOpenedText =
    "Error 1303: PollGroup %p: Unable to open Output File: %p";
inline constexpr const char* NoDataIntervalText =
    "Error 1309: Unable to export because data interval is not specified";

// A data query that failed, naming the site and the sensor; the run adds the
// driver's reason.
inline constexpr const char* PrimaryQueryFailedText =
    "Error 1307: Primary database query failed for \"%p.%p\"";
inline constexpr const char* SecondaryQueryFailedText =
    "Error 1308: Secondary database query failed for \"%p.%p\"";
inline constexpr const char* QueryFailedText = "Error 1310: Database query failed for \"%p.%p\"";

// A sensor whose readings the moved start passed: the new start, then the
// seconds, the site, the sensor and its last reading, or the window's start.
inline constexpr const char* SensorLagsText =
    "Warning: start moved to \"%p\", %p seconds after the last reading of \"%p.%p\" at "
    "\"%p\"; its readings that arrive later are not exported (see SettleTime)";
inline constexpr const char* SensorSilentText =
    "Warning: start moved to \"%p\" with no reading of \"%p.%p\" since \"%p\"; its readings "
    "that arrive later are not exported (see SettleTime)";

// The program run after an export: the group name and the program.
inline constexpr const char* NoFileToRunOnText =
    "Error 1304: PollGroup %p: Unable to run \"%p\". Output File does not exist";
inline constexpr const char* RunFailedText = "Error 1305: PollGroup %p: Failed to run \"%p\"";

// The settings file, which holds the start times.
inline constexpr const char* SettingsNotSavableText =
    "Error 1313: Settings file \"%p\" cannot be saved, so nothing is exported: %p";
inline constexpr const char* StartTimesNotSavedText =
    "Error 1314: Start times not saved to \"%p\": %p";
inline constexpr const char* UndoFailedText =
    "Error 1315: Files of an export cut short could not be put back: %p";

// The poll group editor.
inline constexpr const char* ShefNotPostProcessedText =
    "Error 1311: SHEF exports cannot be performed Post-Processed data";
inline constexpr const char* InvalidDayValueText = "Error 1504: Invalid day value";
