#include "support/CalendarDateTime.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int64_t MillisecondsPerDay = 86'400'000;

// Days from 1970-01-01 to a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int32_t& year, int32_t& month, int32_t& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int32_t>(yoe + era * 400 + (month <= 2));
}

// DaysFromCivil for the years 0 to 9999 and months 1 to 12, as every stored
// date has them, in fewer steps: Neri and Schneider's days-from-civil in
// unsigned 32-bit arithmetic, with the year moved on by one 400-year cycle so
// that the months before March of year 0 stay positive.
int64_t DaysFromCivilInRange(int32_t year, int32_t month, int32_t day) {
    constexpr int64_t DaysFromMarchYear0To1970 = 719468;
    constexpr int64_t DaysPer400Years = 146097;
    const uint32_t beforeMarch = month <= 2 ? 1 : 0;
    const uint32_t y = static_cast<uint32_t>(year) + 400 - beforeMarch;
    const uint32_t m = static_cast<uint32_t>(month) + 12 * beforeMarch;
    const uint32_t century = y / 100;
    const uint32_t yearDays = 1461 * y / 4 - century + century / 4;
    const uint32_t monthDays = (979 * m - 2919) / 32;
    return static_cast<int64_t>(yearDays + monthDays) + day - 1 - DaysPer400Years -
           DaysFromMarchYear0To1970;
}

constexpr int64_t EpochDays = DaysFromCivil(1899, 12, 30);

// Reads exactly count digits at position pos.
bool ReadDigits(std::string_view text, size_t& pos, size_t count, int32_t& value) {
    if (pos + count > text.size())
        return false;
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

bool Expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

// Reads "YYYY-MM-DD", optionally followed by " HH:MM[:SS[.fraction]]"; the
// fields are left unchecked.
bool ReadDateTimeFields(std::string_view text, TDateTimeFields& f) {
    size_t pos = 0;
    if (!ReadDigits(text, pos, 4, f.year) || !Expect(text, pos, '-') ||
        !ReadDigits(text, pos, 2, f.month) || !Expect(text, pos, '-') ||
        !ReadDigits(text, pos, 2, f.day))
        return false;
    if (pos < text.size()) {
        if (text[pos] != ' ' && text[pos] != 'T')
            return false;
        ++pos;
        if (!ReadDigits(text, pos, 2, f.hour) || !Expect(text, pos, ':') ||
            !ReadDigits(text, pos, 2, f.minute))
            return false;
        if (pos < text.size() && (!Expect(text, pos, ':') || !ReadDigits(text, pos, 2, f.second)))
            return false;
        if (pos < text.size()) {
            if (!Expect(text, pos, '.') || pos == text.size())
                return false;
            // Milliseconds from the first three digits of the fraction, rounded by the fourth.
            int32_t scale = 100;
            int32_t roundUp = 0;
            for (size_t i = 0; pos < text.size(); ++pos, ++i) {
                const char c = text[pos];
                if (c < '0' || c > '9')
                    return false;
                if (i < 3) {
                    f.millisecond += (c - '0') * scale;
                    scale /= 10;
                } else if (i == 3) {
                    roundUp = c >= '5' ? 1 : 0;
                }
            }
            f.millisecond += roundUp;
        }
    }
    return true;
}

// Eight characters against a shape: '0' stands for a digit, '?' for any
// character and anything else for itself.
struct TWordShape {
    uint64_t characters = 0;
    uint64_t digitMask = 0;
    uint64_t literalMask = 0;
};

constexpr TWordShape WordShape(const char (&shape)[9]) {
    TWordShape result;
    for (int k = 0; k < 8; ++k) {
        const uint64_t byte = uint64_t{0xFF} << (8 * k);
        if (shape[k] == '?')
            continue;
        result.characters |= static_cast<uint64_t>(static_cast<unsigned char>(shape[k])) << (8 * k);
        (shape[k] == '0' ? result.digitMask : result.literalMask) |= byte;
    }
    return result;
}

// The eight characters at text, the first in the lowest byte.
uint64_t LoadWord(const char* text) {
    static_assert(std::endian::native == std::endian::little, "words are read little-endian");
    uint64_t word = 0;
    std::memcpy(&word, text, sizeof word);
    return word;
}

// Matches eight characters to a shape all at once. Less '0', by exclusive or,
// a digit is 0 to 9, which adding 6 keeps within four bits; any other
// character sets a higher bit in one of the two. On a match, byte k of pairs
// holds ten times digit k plus digit k + 1: the two-digit number starting there.
bool MatchWord(const char* text, const TWordShape& shape, uint64_t& pairs) {
    constexpr uint64_t Sixes = 0x0606060606060606;
    constexpr uint64_t HighNibbles = 0xF0F0F0F0F0F0F0F0;
    const uint64_t x = LoadWord(text) ^ shape.characters;
    const uint64_t bad =
        ((x | (x + Sixes)) & HighNibbles & shape.digitMask) | (x & shape.literalMask);
    const uint64_t digits = x & shape.digitMask;
    pairs = digits * 10 + (digits >> 8);
    return bad == 0;
}

int32_t ByteAt(uint64_t word, int index) {
    return static_cast<int32_t>(word >> (8 * index) & 0xFF);
}

// The form a database gives for every row, "YYYY-MM-DD HH:MM:SS" (or "T" for
// the blank), read eight characters at a time; false, leaving the fields
// alone, for anything else.
bool ReadWholeSeconds(std::string_view text, TDateTimeFields& f) {
    static constexpr TWordShape Date = WordShape("0000-00-");
    static constexpr TWordShape DayAndClock = WordShape("00?00:00");
    static constexpr TWordShape Clock = WordShape("00:00:00");
    if (text.size() != 19 || (text[10] != ' ' && text[10] != 'T'))
        return false;
    uint64_t date = 0;
    uint64_t dayAndClock = 0;
    uint64_t clock = 0;
    if (!MatchWord(text.data(), Date, date) ||
        !MatchWord(text.data() + 8, DayAndClock, dayAndClock) ||
        !MatchWord(text.data() + 11, Clock, clock))
        return false;
    f = {ByteAt(date, 0) * 100 + ByteAt(date, 2),
         ByteAt(date, 5),
         ByteAt(dayAndClock, 0),
         ByteAt(clock, 0),
         ByteAt(clock, 3),
         ByteAt(clock, 6),
         0};
    return true;
}

} // namespace

int DaysInMonth(int32_t year, int32_t month) {
    static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : Days[month - 1];
}

bool IsCalendarDateTimeInRange(double dateTime) {
    static const double first = static_cast<double>(DaysFromCivil(1, 1, 1) - EpochDays);
    static const double beyondLast = static_cast<double>(DaysFromCivil(10000, 1, 1) - EpochDays);
    return dateTime >= first && dateTime < beyondLast;
}

double EncodeCalendarDateTime(const TDateTimeFields& f) {
    const bool inRange = f.year >= 0 && f.year <= 9999 && f.month >= 1 && f.month <= 12;
    const int64_t days = (inRange ? DaysFromCivilInRange(f.year, f.month, f.day)
                                  : DaysFromCivil(f.year, f.month, f.day)) -
                         EpochDays;
    const int64_t milliseconds =
        ((static_cast<int64_t>(f.hour) * 60 + f.minute) * 60 + f.second) * 1000 + f.millisecond;
    return static_cast<double>(days) +
           static_cast<double>(milliseconds) / static_cast<double>(MillisecondsPerDay);
}

bool TryEncodeDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                       int32_t second, double& dateTime) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    dateTime = EncodeCalendarDateTime({year, month, day, hour, minute, second, 0});
    return true;
}

TDateTimeFields DecodeCalendarDateTime(double dateTime) {
    if (!IsCalendarDateTimeInRange(dateTime))
        dateTime = 0;
    const auto total = static_cast<int64_t>(std::llround(dateTime * MillisecondsPerDay));
    int64_t days = total / MillisecondsPerDay;
    int64_t rest = total % MillisecondsPerDay;
    if (rest < 0) {
        rest += MillisecondsPerDay;
        --days;
    }
    TDateTimeFields f;
    CivilFromDays(days + EpochDays, f.year, f.month, f.day);
    f.millisecond = static_cast<int32_t>(rest % 1000);
    rest /= 1000;
    f.second = static_cast<int32_t>(rest % 60);
    rest /= 60;
    f.minute = static_cast<int32_t>(rest % 60);
    f.hour = static_cast<int32_t>(rest / 60);
    return f;
}

std::string CalendarDateTimeText(double dateTime) {
    const TDateTimeFields f = DecodeCalendarDateTime(dateTime);
    char text[40];
    int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month,
                               f.day, f.hour, f.minute, f.second);
    if (f.millisecond != 0)
        length += std::snprintf(text + length, sizeof text - length, ".%03d", f.millisecond);
    return std::string(text, length);
}

bool ParseCalendarDateTime(std::string_view text, double& dateTime) {
    TDateTimeFields f;
    if (!ReadWholeSeconds(text, f) && !ReadDateTimeFields(text, f))
        return false;
    if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > DaysInMonth(f.year, f.month) ||
        f.hour > 23 || f.minute > 59 || f.second > 59)
        return false;
    dateTime = EncodeCalendarDateTime(f);
    return true;
}
