#pragma once

// The numbered messages of a SHEF export; a number is taken once among this
// catalogue and those of the export, the core and the editor.
inline constexpr const char* NoDataIntervalText =
    "Error 1309: Unable to export because data interval is not specified";
inline constexpr const char* QueryFailedText = "Error 1310: Database query failed for \"%p.%p\"";
