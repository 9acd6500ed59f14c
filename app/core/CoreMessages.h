#pragma once

// The status messages of the core that carry no number; the numbered ones
// are in the program's catalogue.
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
