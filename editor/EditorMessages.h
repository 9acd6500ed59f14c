#pragma once

// The editor's numbered messages; a number is taken once among this catalogue
// and those of the export, SHEF and the core.
inline constexpr const char* ShefNotPostProcessedText =
    "Error 1311: SHEF exports cannot be performed Post-Processed data";
inline constexpr const char* InvalidDayValueText = "Error 1504: Invalid day value";
