#include "support/TimeText.h"

#include "support/CalendarDateTime.h"
#include "support/Format.h"
#include "support/Regional.h"
#include "support/TextOps.h"
#include "support/UserMessages.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace {

// A whole number as written: optional sign, then decimal digits or "$"/"0x"
// and hexadecimal digits. Anything else, trailing blanks included, is not one.
bool ReadWholeNumber(std::string_view field, int32_t& number) {
    number = 0;
    bool negative = false;
    if (!field.empty() && (field[0] == '+' || field[0] == '-')) {
        negative = field[0] == '-';
        field.remove_prefix(1);
    }
    int base = 10;
    if (field.starts_with('$')) {
        base = 16;
        field.remove_prefix(1);
    } else if (field.starts_with("0x") || field.starts_with("0X")) {
        base = 16;
        field.remove_prefix(2);
    }
    if (field.empty() || field[0] == '+' || field[0] == '-')
        return false;
    int64_t value = 0;
    const auto result = std::from_chars(field.data(), field.data() + field.size(), value, base);
    if (result.ec != std::errc() || result.ptr != field.data() + field.size())
        return false;
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    number = static_cast<int32_t>(value);
    return true;
}

// Reads the six fields of a date-time or offset text, each up to its delimiter.
// A field that is not a whole number reads as 0 and makes the text invalid.
class TFieldReader {
  public:
    explicit TFieldReader(std::string_view text) : text_(text) {}

    void ReadAll(int32_t& month, int32_t& day, int32_t& year, int32_t& hour, int32_t& minute,
                 int32_t& second) {
        const RegionalPatterns& regional = Regional();
        month = day = year = 0;
        if (text_.find('/') != std::string_view::npos) {
            month = Field(regional.dateSeparator);
            day = Field(regional.dateSeparator);
            year = Field(' ');
        }
        hour = Field(regional.timeSeparator);
        minute = Field(regional.timeSeparator);
        second = Field(' ');
    }

    // Whether every field read was a whole number.
    bool AllValid() const { return valid_; }
    // How many fields were read before the text was used up.
    int FieldsRead() const { return read_; }
    // What the six fields left unread.
    std::string_view Rest() const { return text_.substr(std::min(position_, text_.size())); }

  private:
    int32_t Field(char delimiter) {
        if (position_ >= text_.size())
            return 0;
        while (position_ < text_.size() && text_[position_] == ' ')
            ++position_;
        const size_t end = text_.find(delimiter, position_);
        std::string_view field;
        if (end == std::string_view::npos) {
            field = text_.substr(position_);
            position_ = text_.size();
        } else {
            field = text_.substr(position_, end - position_);
            position_ = end + 1;
        }
        ++read_;
        int32_t number = 0;
        if (!ReadWholeNumber(field, number))
            valid_ = false;
        return number;
    }

    std::string_view text_;
    size_t position_ = 0;
    bool valid_ = true;
    int read_ = 0;
};

enum class TWeekRule { None, ThisWeek, LastWeek, NextWeek };

struct TKeyword {
    std::string_view name;
    bool startOfDay;
    bool firstOfMonth;
    bool firstOfYear;
    int32_t years, months, days, hours;
    TWeekRule week;
};

constexpr TKeyword Keywords[] = {
    {"NOW", false, false, false, 0, 0, 0, 0, TWeekRule::None},
    // What any word not in this table gives; named, so that the editor's
    // keyword is a time text too.
    {"THIS HOUR", false, false, false, 0, 0, 0, 0, TWeekRule::None},
    {"NEXT HOUR", false, false, false, 0, 0, 0, 1, TWeekRule::None},
    {"LAST HOUR", false, false, false, 0, 0, 0, -1, TWeekRule::None},
    {"LAST 2 HOURS", false, false, false, 0, 0, 0, -2, TWeekRule::None},
    {"LAST 3 HOURS", false, false, false, 0, 0, 0, -3, TWeekRule::None},
    {"LAST 6 HOURS", false, false, false, 0, 0, 0, -6, TWeekRule::None},
    {"LAST 12 HOURS", false, false, false, 0, 0, 0, -12, TWeekRule::None},
    {"TODAY", true, false, false, 0, 0, 0, 0, TWeekRule::None},
    {"TOMORROW", true, false, false, 0, 0, 1, 0, TWeekRule::None},
    {"YESTERDAY", true, false, false, 0, 0, -1, 0, TWeekRule::None},
    {"LAST 2 DAYS", true, false, false, 0, 0, -2, 0, TWeekRule::None},
    {"LAST 3 DAYS", true, false, false, 0, 0, -3, 0, TWeekRule::None},
    {"LAST 5 DAYS", true, false, false, 0, 0, -5, 0, TWeekRule::None},
    {"THIS WEEK", true, false, false, 0, 0, 0, 0, TWeekRule::ThisWeek},
    {"LAST WEEK", true, false, false, 0, 0, 0, 0, TWeekRule::LastWeek},
    {"NEXT WEEK", true, false, false, 0, 0, 0, 0, TWeekRule::NextWeek},
    {"THIS MONTH", true, true, false, 0, 0, 0, 0, TWeekRule::None},
    {"LAST MONTH", true, true, false, 0, -1, 0, 0, TWeekRule::None},
    {"NEXT MONTH", true, true, false, 0, 1, 0, 0, TWeekRule::None},
    {"THIS YEAR", true, true, true, 0, 0, 0, 0, TWeekRule::None},
    {"LAST YEAR", true, true, true, -1, 0, 0, 0, TWeekRule::None},
    {"NEXT YEAR", true, true, true, 1, 0, 0, 0, TWeekRule::None},
};

// The main part and the offset part of a time text, split at its sign as
// ParseTimeText splits it: the first "+", else the first "-".
struct TSplitText {
    std::string_view main;
    std::string_view offset;
    // "+" or "-"; 0 when the text has no offset.
    char sign = 0;
};

TSplitText Split(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    text = first == std::string_view::npos ? std::string_view() : text.substr(first);
    TSplitText split{text, {}, 0};
    size_t sign = text.find('+');
    if (sign == std::string_view::npos)
        sign = text.find('-');
    if (sign != std::string_view::npos) {
        split.main = text.substr(0, sign);
        split.offset = text.substr(sign + 1);
        split.sign = text[sign];
    }
    return split;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
    const size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

bool IsKeyword(std::string_view main) {
    main = WithoutTrailingBlanks(main);
    for (const TKeyword& keyword : Keywords) {
        if (SameText(main, keyword.name))
            return true;
    }
    return false;
}

// Reads minDigits to maxDigits decimal digits at position.
bool Digits(std::string_view text, size_t& position, size_t minDigits, size_t maxDigits,
            int32_t& value) {
    const size_t start = position;
    value = 0;
    while (position < text.size() && position - start < maxDigits && text[position] >= '0' &&
           text[position] <= '9') {
        value = value * 10 + (text[position] - '0');
        ++position;
    }
    return position - start >= minDigits;
}

bool Literal(std::string_view text, size_t& position, char c) {
    if (position >= text.size() || text[position] != c)
        return false;
    ++position;
    return true;
}

// A full date-time in the "%j" layout: month, day (one or two digits each)
// and a four-digit year with the date separator, one blank, then hour,
// minute and second (one or two digits each) with the time separator; a
// real date and a time of day up to 24:00:00, within the time values handled.
bool IsFullDateTime(std::string_view main) {
    main = WithoutTrailingBlanks(main);
    const RegionalPatterns& regional = Regional();
    size_t at = 0;
    int32_t month, day, year, hour, minute, second;
    if (!Digits(main, at, 1, 2, month) || !Literal(main, at, regional.dateSeparator) ||
        !Digits(main, at, 1, 2, day) || !Literal(main, at, regional.dateSeparator) ||
        !Digits(main, at, 4, 4, year) || !Literal(main, at, ' ') || !Digits(main, at, 1, 2, hour) ||
        !Literal(main, at, regional.timeSeparator) || !Digits(main, at, 1, 2, minute) ||
        !Literal(main, at, regional.timeSeparator) || !Digits(main, at, 1, 2, second) ||
        at != main.size())
        return false;
    // The 24-hour convention prints the first instant as 12/31/1984 24:00:00.
    const bool firstInstant = year == 1984 && month == 12 && day == 31 && hour == 24;
    if ((year < 1985 && !firstInstant) || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        return false;
    if (hour > 24 || minute > 59 || second > 59 || (hour == 24 && (minute != 0 || second != 0)))
        return false;
    // 12/31/9999 24:00:00 is the first instant past them.
    if (!IsTimeValueInRange(EncodeTimeValue(year, month, day, hour, minute, second)))
        return false;
    // The field reader of ParseTimeText must read the same fields.
    TFieldReader reader(main);
    int32_t readMonth, readDay, readYear, readHour, readMinute, readSecond;
    reader.ReadAll(readMonth, readDay, readYear, readHour, readMinute, readSecond);
    return reader.AllValid() && readMonth == month && readDay == day && readYear == year &&
           readHour == hour && readMinute == minute && readSecond == second;
}

// An offset that the field reader reads whole: at least one field, every
// field a whole number, nothing but blanks after the last.
bool IsOffset(std::string_view offset) {
    TFieldReader reader(offset);
    int32_t month, day, year, hour, minute, second;
    reader.ReadAll(month, day, year, hour, minute, second);
    return reader.FieldsRead() > 0 && reader.AllValid() &&
           reader.Rest().find_first_not_of(' ') == std::string_view::npos;
}

} // namespace

TimeValue ParseTimeText(std::string_view text, TimeValue base, bool use24Hour) {
    const TSplitText split = Split(text);
    int32_t addMonths = 0, addDays = 0, addYears = 0, addHours = 0, addMinutes = 0, addSeconds = 0;
    std::string_view main = split.main;
    if (split.sign != 0) {
        TFieldReader(split.offset)
            .ReadAll(addMonths, addDays, addYears, addHours, addMinutes, addSeconds);
        if (split.sign == '-') {
            addMonths = -addMonths;
            addDays = -addDays;
            addYears = -addYears;
            addHours = -addHours;
            addMinutes = -addMinutes;
            addSeconds = -addSeconds;
        }
    }

    int32_t year, month, day, hour, minute, second;
    if (!main.empty() && main[0] >= '0' && main[0] <= '9') {
        TFieldReader(main).ReadAll(month, day, year, hour, minute, second);
    } else {
        main = WithoutTrailingBlanks(main);
        DecodeTimeValue(base != 0 ? base : CurrentTime(), year, month, day, hour, minute, second,
                        use24Hour);
        if (!SameText(main, "NOW")) {
            minute = 0;
            second = use24Hour ? 1 : 0;
        }
        // An unknown keyword leaves the start of the current hour.
        for (const TKeyword& keyword : Keywords) {
            if (!SameText(main, keyword.name))
                continue;
            const int32_t weekday = IsoWeekday(year, month, day);
            if (keyword.startOfDay)
                hour = 0;
            if (keyword.firstOfMonth)
                day = 1;
            if (keyword.firstOfYear)
                month = 1;
            addYears += keyword.years;
            addMonths += keyword.months;
            addDays += keyword.days;
            addHours += keyword.hours;
            if (keyword.week == TWeekRule::ThisWeek)
                addDays -= weekday;
            else if (keyword.week == TWeekRule::LastWeek)
                addDays -= weekday + 7;
            else if (keyword.week == TWeekRule::NextWeek)
                addDays += 7 - weekday;
            break;
        }
    }
    return OffsetTimeValue(year, month, day, hour, minute, second, addYears, addMonths, addDays,
                           addHours, addMinutes, addSeconds);
}

double TextToDateTime(std::string_view text, bool use24Hour) {
    if (text.empty())
        return 0.0;
    const TimeValue t = ParseTimeText(text, 0, use24Hour);
    if (t < 0 || t > LastTimeValue) {
        ShowErrorMessage("Invalid argument to date encode");
        return 0.0;
    }
    int32_t year, month, day, hour, minute, second;
    DecodeTimeValue(t, year, month, day, hour, minute, second, use24Hour);
    double dateTime = 0.0;
    if (!TryEncodeDateTime(year, month, day, hour, minute, second, dateTime)) {
        ShowErrorMessage("Invalid argument to time encode");
        return 0.0;
    }
    return dateTime;
}

std::string TimeRangeText() {
    return FormatText("%j to %j", {FirstTimeValue, LastTimeValue});
}

std::string TimeKeywordsText() {
    std::string text;
    for (const TKeyword& keyword : Keywords) {
        if (!text.empty())
            text += ", ";
        text += keyword.name;
    }
    return text;
}

std::string TimeTextRefusal(std::string_view key, std::string_view text, TimeValue now) {
    if (text.size() > MaxTimeTextLength)
        return FormatText("%p \"%p\" is longer than %w characters",
                          {std::string(key), std::string(text), MaxTimeTextLength});
    if (!IsTimeText(text))
        return FormatText("%p \"%p\" is neither a time keyword nor a date-time mm/dd/yyyy "
                          "hh:mm:ss; the time keywords are %p",
                          {std::string(key), std::string(text), TimeKeywordsText()});
    if (!IsTimeValueInRange(ParseTimeText(text, now)))
        return FormatText("%p \"%p\" lies outside the times from %p",
                          {std::string(key), std::string(text), TimeRangeText()});
    return {};
}

bool IsTimeText(std::string_view text) {
    if (text.size() > MaxTimeTextLength)
        return false;
    const TSplitText split = Split(text);
    if (split.sign != 0 && !IsOffset(split.offset))
        return false;
    const std::string_view main = split.main;
    if (!main.empty() && main[0] >= '0' && main[0] <= '9')
        return IsFullDateTime(main);
    return IsKeyword(main);
}
