/*
 * Turns the editor's field texts into stored values and back: start and stop range checks, the
 * output file name a format gives, the format choice of a format text, durations through the "%t"
 * pattern, and the first free numeric group name. The functions keep no state, and each works on
 * its arguments alone.
 */
#include "editor/FieldRules.h"

#include "support/Format.h"
#include "support/TextOps.h"
#include "support/TimeText.h"

#include <cctype>

bool IsStartStopInRange(std::string_view text, TimeValue now) {
    return IsTimeValueInRange(ParseTimeText(text, now));
}

std::string OutOfRangeDateText() {
    return "Date out of range!  Please enter a time from \r\n" + TimeRangeText() + ".";
}

std::optional<std::string> OutputFileForFormat(std::string_view text, std::string_view format) {
    const size_t slash = text.rfind('/');
    const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    // Both "dir/" and "" end here, because the name part after the last slash is empty.
    if (nameStart >= text.size())
        return std::nullopt;
    const std::string upper = AsciiUpper(format);
    std::string name(text);
    const size_t dot = name.find('.', nameStart);
    // A dot after the last slash counts as an extension, so "out.csv" saved as ASCII or SHEF keeps
    // its name as typed.
    if (dot != std::string::npos) {
        // Only the last extension of "out.2024.csv" is replaced.
        if (upper == "EXCEL")
            name = name.substr(0, name.rfind('.')) + ".xls";
        return name;
    }
    if (upper == "SHEF")
        name += ".shf";
    else if (upper == "EXCEL")
        name += ".xls";
    else
        name += ".txt";
    return name;
}

std::string FormatChoiceOf(std::string_view format) {
    // Only the first letter counts: "excel" and "Ex" give "EXCEL", while an empty text or any
    // other letter gives "ASCII".
    switch (format.empty() ? ' ' : std::toupper(static_cast<unsigned char>(format.front()))) {
    case 'E':
        return "EXCEL";
    case 'M':
        return "MIKE11";
    case 'S':
        return "SHEF";
    default:
        return "ASCII";
    }
}

std::string DurationText(int32_t seconds) {
    return FormatText("%t", {seconds});
}

int32_t DurationSeconds(std::string_view text) {
    int32_t seconds = 0;
    ScanText(text, "%t", {&seconds});
    return seconds;
}

std::optional<std::string> FreeGroupName(const std::vector<std::string>& names) {
    // With the names "1", "2" and "5" the result is "3". When all 99 numbers are taken there is
    // none.
    for (int number = 1; number <= 99; ++number) {
        const std::string name = std::to_string(number);
        bool taken = false;
        for (const std::string& existing : names)
            taken = taken || existing == name;
        if (!taken)
            return name;
    }
    return std::nullopt;
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            joined += ',';
        joined += names[i];
    }
    return joined;
}
