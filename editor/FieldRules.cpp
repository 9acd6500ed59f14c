#include "editor/FieldRules.h"

#include "support/CalendarDateTime.h"
#include "support/Format.h"
#include "support/Regional.h"
#include "support/TextOps.h"
#include "support/TimeText.h"

#include <array>
#include <cctype>

namespace {

constexpr std::array<const char*, 23> TimeKeywords = {
    "LAST YEAR", "LAST MONTH",    "LAST WEEK",    "LAST 5 DAYS",  "LAST 3 DAYS",  "LAST 2 DAYS",
    "YESTERDAY", "LAST 12 HOURS", "LAST 6 HOURS", "LAST 3 HOURS", "LAST 2 HOURS", "LAST HOUR",
    "NOW",       "NEXT HOUR",     "TODAY",        "THIS HOUR",    "THIS WEEK",    "THIS MONTH",
    "THIS YEAR", "TOMORROW",      "NEXT WEEK",    "NEXT MONTH",   "NEXT YEAR"};

// Reads digits at pos into value, between minDigits and maxDigits of them.
bool ReadField(std::string_view text, size_t& pos, int minDigits, int maxDigits, int32_t& value) {
    int digits = 0;
    value = 0;
    while (pos < text.size() && digits < maxDigits &&
           std::isdigit(static_cast<unsigned char>(text[pos]))) {
        value = value * 10 + (text[pos++] - '0');
        ++digits;
    }
    return digits >= minDigits;
}

bool ReadSeparator(std::string_view text, size_t& pos, char separator) {
    if (pos >= text.size() || text[pos] != separator)
        return false;
    ++pos;
    return true;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

bool IsDateTimeFrom1900(std::string_view text) {
    const char date = Regional().dateSeparator;
    const char time = Regional().timeSeparator;
    int32_t month, day, year, hour, minute, second;
    size_t pos = 0;
    const bool read = ReadField(text, pos, 1, 2, month) && ReadSeparator(text, pos, date) &&
                      ReadField(text, pos, 1, 2, day) && ReadSeparator(text, pos, date) &&
                      ReadField(text, pos, 4, 4, year) && ReadSeparator(text, pos, ' ') &&
                      ReadField(text, pos, 1, 2, hour) && ReadSeparator(text, pos, time) &&
                      ReadField(text, pos, 1, 2, minute) && ReadSeparator(text, pos, time) &&
                      ReadField(text, pos, 1, 2, second) && pos == text.size();
    double dateTime = 0;
    if (!read || !TryEncodeDateTime(year, month, day, hour, minute, second, dateTime))
        return false;
    double firstDay = 0;
    TryEncodeDateTime(1900, 1, 1, 0, 0, 0, firstDay);
    return dateTime >= firstDay;
}

} // namespace

bool IsStartStopText(std::string_view text) {
    const std::string upper = AsciiUpper(text);
    for (const char* keyword : TimeKeywords)
        if (upper.find(keyword) != std::string::npos)
            return true;
    return IsDateTimeFrom1900(TrimBlanks(text));
}

bool IsStartStopInRange(std::string_view text, TimeValue now) {
    return IsTimeValueInRange(ParseTimeText(text, now));
}

std::string OutOfRangeDateText() {
    return "Date out of range!  Please enter a time from \r\n" + TimeRangeText() + ".";
}

std::optional<std::string> OutputFileForFormat(std::string_view text, std::string_view format) {
    const size_t slash = text.rfind('/');
    const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    if (nameStart >= text.size())
        return std::nullopt;
    const std::string upper = AsciiUpper(format);
    std::string name(text);
    const size_t dot = name.find('.', nameStart);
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
