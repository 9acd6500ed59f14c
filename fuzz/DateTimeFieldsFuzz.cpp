// The date and time columns of a record line. The input: a format name; on
// the next line an instant in seconds; on the third "24" for the 24-hour
// convention. A field must show the instant's own values where its name has
// their letters, and only the layout names give one (not "mm/dd/yyyy",
// "HH:MM " or "YYYYY").
#include "engine/DateTimeFields.h"
#include "fuzz/FuzzCheck.h"
#include "support/TimeValue.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct TInstant {
    int32_t year, month, day, hour, minute, second;
    // The day of the year, which never counts a leap day.
    int32_t dayOfYear;
};

TInstant Decoded(TimeValue t, bool use24Hour) {
    TInstant i{};
    DecodeTimeValue(t, i.year, i.month, i.day, i.hour, i.minute, i.second, use24Hour);
    Require(EncodeTimeValue(i.year, i.month, i.day, i.hour, i.minute, i.second) == t,
            "an instant decodes to fields that encode it");
    constexpr int32_t commonYear[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    i.dayOfYear = i.day;
    for (int32_t month = 1; month < i.month; ++month)
        i.dayOfYear += commonYear[month - 1];
    return i;
}

// The digits of the field where the name has a run of one letter.
bool Shows(std::string_view field, size_t at, size_t width, int32_t value) {
    std::string digits = std::to_string(value);
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return field.substr(at, width) == std::string_view(digits).substr(digits.size() - width);
}

void CheckDate(std::string_view name, std::string_view field, const TInstant& i) {
    Require(field.size() == name.size(), "a date field is as wide as its name", field);
    if (name == "DDD") {
        Require(Shows(field, 0, 3, i.dayOfYear), "DDD shows the day of the year", field);
        return;
    }
    for (size_t at = 0; at < name.size();) {
        const size_t run = std::min(name.find_first_not_of(name[at], at), name.size()) - at;
        bool shown = true;
        if (name[at] == 'Y')
            shown = Shows(field, at, run, run == 4 ? i.year : i.year % 100);
        else if (name[at] == 'M')
            shown = Shows(field, at, run, i.month);
        else if (name[at] == 'D')
            shown = Shows(field, at, run, i.day);
        else
            shown = field.substr(at, run) == name.substr(at, run);
        Require(shown, "a date field shows the instant's values", field);
        at += run;
    }
}

void CheckTime(std::string_view name, std::string_view field, const TInstant& i) {
    Require(field.size() == name.size(), "a time field is as wide as its name", field);
    if (name == "HHHH") {
        Require(Shows(field, 0, 4, i.dayOfYear * 24 + i.hour), "HHHH counts the year's hours",
                field);
        return;
    }
    if (name == "MMMM") {
        Require(Shows(field, 0, 4, i.hour * 60 + i.minute), "MMMM counts the day's minutes", field);
        return;
    }
    // Two letters each, hours before minutes before seconds.
    const int32_t pieces[] = {i.hour, i.minute, i.second};
    size_t piece = 0;
    for (size_t at = 0; at < name.size();) {
        if (name[at] == ':') {
            Require(field[at] == ':', "a time field keeps its separators", field);
            ++at;
            continue;
        }
        Require(Shows(field, at, 2, pieces[piece++]), "a time field shows the instant's values",
                field);
        at += 2;
    }
}

bool Offered(std::string_view name, const auto& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines = InputLines(data, size);
    const std::string& name = lines[0];
    const TimeValue t = InstantOf(lines.size() > 1 ? lines[1] : "");
    const bool use24Hour = lines.size() > 2 && lines[2] == "24";
    const TInstant instant = Decoded(t, use24Hour);

    const std::string date = FormatDateField(name, t, use24Hour);
    if (Offered(name, DateLayouts))
        CheckDate(name, date, instant);
    else
        Require(date.empty(), "a name not offered gives no date field", date);

    const std::string time = FormatTimeField(name, t, use24Hour);
    if (Offered(name, TimeLayouts))
        CheckTime(name, time, instant);
    else
        Require(time.empty(), "a name not offered gives no time field", time);
    return 0;
}
