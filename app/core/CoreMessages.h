#pragma once

// The core's status messages. A number is taken once among the numbered ones
// here and those of the export, SHEF and the editor; the "%p" places are
// filled by FormatText.

// Databases.
inline constexpr const char* NoConnectionText = "Error 1300: Unable to connect to database";
inline constexpr const char* NoConnectionBecauseText =
    "Error 1300: Unable to connect to database: %p";
inline constexpr const char* CloseFailedText = "Error 1301: Unable to close database %p: %p";
inline constexpr const char* ConnectFailedText = "Error 1312: Unable to connect to database - %p";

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

// Not numbered.
inline constexpr const char* WaitingForSettingsText =
    "Waiting for another program to finish with \"%p\"..";
inline constexpr const char* ExportUndoneText =
    "PollGroup %p: an export cut short by the end of a program was undone; its files are as "
    "before it and it is exported again";
inline constexpr const char* SettingsNotWrittenText =
    "The settings file \"%p\" was not written: %p";
// After "Error 1312" at start-up: the data source and the settings file.
inline constexpr const char* StartUpConnectFailedText =
    "%p\r\nThe data source \"%p\" is named in the settings file \"%p\".";
inline constexpr const char* ActivityNotWrittenText =
    "The record of the exports \"%p\" was not written: %p";
inline constexpr const char* SettingsReloadedText = "Settings file \"%p\" read again";
inline constexpr const char* SettingsChangedElsewhereText =
    "The settings file \"%p\" was changed by another program: its poll groups are not written "
    "over, only the start times";
inline constexpr const char* SettingsNotReloadedText =
    "Reading the settings file \"%p\" again failed: %p; the poll groups, their schedule and "
    "start times stay as they were";
