#pragma once

// The status messages that guard the settings file, numbered after the
// program's other errors; every number of this program is taken once.
inline constexpr const char* SettingsNotSavableText =
    "Error 1313: Settings file \"%p\" cannot be saved, so nothing is exported: %p";
inline constexpr const char* StartTimesNotSavedText =
    "Error 1314: Start times not saved to \"%p\": %p";
inline constexpr const char* WaitingForSettingsText =
    "Waiting for another program to finish with \"%p\"..";
inline constexpr const char* ExportUndoneText =
    "PollGroup %p: an export cut short by the end of a program was undone; its files are as "
    "before it and it is exported again";
inline constexpr const char* UndoFailedText =
    "Error 1315: Files of an export cut short could not be put back: %p";
