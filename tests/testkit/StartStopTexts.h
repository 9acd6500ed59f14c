#pragma once

#include <string>
#include <vector>

struct TStartStopText {
    const char* what;
    std::string text;
    // Whether every face takes it: the window, the command line, check and
    // the export.
    bool taken;
};

// The same start and stop texts for every face, so that their verdicts can
// only agree. Each taken one names an instant before now.
inline std::vector<TStartStopText> StartStopTexts() {
    return {
        {"a word holding a keyword", "NOWHERE", false},
        {"a date-time followed by a keyword", "12/13/2026 10:00:00 Now", false},
        {"a keyword with an offset, longer than 19 characters", "LAST 12 HOURS - 00:30:00", true},
        {"a plain keyword", "Yesterday", true},
        {"a full date-time", "12/31/2004 13:45:00", true},
        {"a full date-time with an offset", "12/31/2004 13:45:00 +1:00:00", true},
        {"a keyword and an offset with blanks beyond 48 characters",
         "Yesterday" + std::string(40, ' ') + "+06:00:00", false},
    };
}
