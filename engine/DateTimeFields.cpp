#include "engine/DateTimeFields.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace {

// Days before the first of each month in a common year: the day of the year
// never counts a leap day.
constexpr std::array<int32_t, 13> DaysBeforeMonth = {0,   0,   31,  59,  90,  120, 151,
                                                     181, 212, 243, 273, 304, 334};

struct TFields {
    int32_t year, month, day, hour, minute, second;
};

TFields Decode(TimeValue t, bool use24Hour) {
    TFields f{};
    DecodeTimeValue(t, f.year, f.month, f.day, f.hour, f.minute, f.second, use24Hour);
    return f;
}

void AppendNumber(std::string& out, int32_t value) {
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

void AppendTwoDigits(std::string& out, int32_t value) {
    if (value < 10)
        out.push_back('0');
    AppendNumber(out, value);
}

std::string Padded(int32_t value, char fill, size_t width) {
    std::string text;
    AppendNumber(text, value);
    return PadLeft(text, fill, width);
}

int32_t DayOfYear(const TFields& f) {
    const size_t month = f.month >= 1 && f.month <= 12 ? static_cast<size_t>(f.month) : 1;
    return DaysBeforeMonth[month] + f.day;
}

bool Known(std::string_view format, const auto& layouts) {
    return std::find(layouts.begin(), layouts.end(), format) != layouts.end();
}

} // namespace

std::string PadLeft(std::string_view text, char fill, size_t width) {
    std::string padded;
    if (text.size() < width)
        padded.assign(width - text.size(), fill);
    padded.append(text);
    return padded;
}

std::string FormatDateField(std::string_view format, TimeValue t, bool use24Hour) {
    if (!Known(format, DateLayouts))
        return {};
    const TFields f = Decode(t, use24Hour);
    if (format == "DDD")
        return Padded(DayOfYear(f), '0', 3);
    const std::string year = Padded(f.year, ' ', 4);
    std::string field;
    for (size_t i = 0; i < format.size();) {
        const std::string_view rest = format.substr(i);
        if (rest.starts_with("YYYY")) {
            field += year;
            i += 4;
        } else if (rest.starts_with("YY")) {
            field.append(year, 2, 2);
            i += 2;
        } else if (rest.starts_with("MM")) {
            AppendTwoDigits(field, f.month);
            i += 2;
        } else if (rest.starts_with("DD")) {
            AppendTwoDigits(field, f.day);
            i += 2;
        } else {
            field.push_back(format[i++]);
        }
    }
    return field;
}

std::string FormatTimeField(std::string_view format, TimeValue t, bool use24Hour) {
    if (!Known(format, TimeLayouts))
        return {};
    const TFields f = Decode(t, use24Hour);
    if (format == "HHHH")
        return Padded(DayOfYear(f) * 24 + f.hour, '0', 4);
    if (format == "MMMM")
        return Padded(f.hour * 60 + f.minute, '0', 4);
    std::string field;
    // The layouts are two-letter pieces, hours before minutes before seconds.
    const int32_t pieces[] = {f.hour, f.minute, f.second};
    size_t piece = 0;
    for (size_t i = 0; i < format.size();) {
        if (format[i] == ':') {
            field.push_back(':');
            ++i;
        } else {
            AppendTwoDigits(field, pieces[piece++]);
            i += 2;
        }
    }
    return field;
}
