/*
 * Prints values into text by percent patterns, and reads them back out of text by similar
 * patterns. FormatAppend copies literal runs and reads each field's zero flag, width and precision
 * (digits, or "*" taken from the next argument). It then hands the field letter to AppendField,
 * which consumes arguments in order through TArgList; an uppercase letter puts a comma before its
 * field. Reals print in fixed notation by exact integer rounding (RoundedUnits and PutUnits), with
 * to_chars as the fallback for values that path cannot hold. ScanTextAt runs a TScanner from a
 * 1-based position: literals must match ignoring case, ReadField stores each field into the next
 * TScanTarget, and date and time fields recurse into a nested scanner with a regional pattern.
 */
#include "support/Format.h"

#include "support/Regional.h"
#include "support/TimeText.h"
#include "support/TimeValue.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

int64_t TFormatArg::AsInteger() const {
    if (kind_ == TKind::Real) {
        // A real is no time value: it reads as a 32-bit integer, or 0 beyond.
        const long double real = AsReal();
        // Written as a negated less-than so that NaN also gives 0; inside the range the cast
        // truncates toward zero, so -3.7 reads as -3 and 3e9 as 0.
        if (!(std::fabs(real) < 2147483648.0L))
            return 0;
        return static_cast<int32_t>(real);
    }
    return integer_;
}

// A wide real keeps its value in the long double member. A text reads as 0, and every other kind
// converts its integer.
long double TFormatArg::AsReal() const {
    switch (kind_) {
    case TKind::Real:
        return wide_ ? wideReal_ : real_;
    case TKind::Text:
        return 0;
    default:
        return static_cast<long double>(integer_);
    }
}

// False only for a wide real, and then value is left as it was; AppendField uses that result to
// switch to AsReal and the long double path.
bool TFormatArg::AsDouble(double& value) const {
    switch (kind_) {
    case TKind::Real:
        if (wide_)
            return false;
        value = real_;
        return true;
    case TKind::Text:
        value = 0;
        return true;
    default:
        value = static_cast<double>(integer_);
        return true;
    }
}

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Right-aligns the number in width with spaces, and never cuts it: 42 at width 5 gives "   42". 24
// bytes hold any 64-bit integer with its sign.
void AppendInteger(std::string& out, int64_t value, int width) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    const int length = static_cast<int>(end - buffer);
    if (width > length)
        out.append(static_cast<size_t>(width - length), ' ');
    out.append(buffer, end);
}

// Rounds the last digit of a decimal text away from zero: "0.125" -> "0.13".
void RoundLastDigitAway(std::string& digits) {
    // Drops the extra digit, and the point too when nothing follows it, then carries from the
    // right, skipping the point and the sign. With precision 0, "2.5" becomes "2" and then "3";
    // "9.95" becomes "9.9", the carry turns it into "0.0", and the final insert makes "10.0".
    digits.pop_back();
    if (!digits.empty() && digits.back() == '.')
        digits.pop_back();
    for (size_t i = digits.size(); i-- > 0;) {
        char& c = digits[i];
        if (!IsDigit(c))
            continue;
        if (c != '9') {
            ++c;
            return;
        }
        c = '0';
    }
    const size_t firstDigit = (!digits.empty() && digits[0] == '-') ? 1 : 0;
    digits.insert(firstDigit, 1, '1');
}

// True when the value lies exactly halfway between two numbers of the given
// number of decimals: its lowest set bit is worth 2^-(decimals + 1).
bool IsExactHalf(double value, int decimals) {
    if (value == 0)
        return false;
    // frexp gives a mantissa in [0.5, 1), and scaling it by 2^53 makes it an exact integer, so the
    // value is bits times 2^(exponent - 53). For 0.125 at 2 decimals: exponent -2, bits 2^52 with
    // 52 trailing zeros, and -2 - 53 + 52 = -3, so the value is a half.
    int exponent = 0;
    const double mantissa = std::frexp(std::fabs(value), &exponent);
    const auto bits = static_cast<uint64_t>(std::ldexp(mantissa, 53));
    return exponent - 53 + std::countr_zero(bits) == -(decimals + 1);
}

// Prints digits decimals in fixed notation. The stack buffer covers ordinary magnitudes; a value
// too long for it fails with an error code and is printed again into a heap text.
template <class F> std::string ToFixed(F value, int digits) {
    char small[64];
    auto result =
        std::to_chars(small, small + sizeof small, value, std::chars_format::fixed, digits);
    if (result.ec == std::errc())
        return std::string(small, result.ptr);
    // Only huge magnitudes come here; 5000 characters hold any long double.
    std::string text(5000, '\0');
    result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed,
                           digits);
    text.resize(static_cast<size_t>(result.ptr - text.data()));
    return text;
}

// Indexed by precision, which FormatAppend limits to 0 to 9.
constexpr uint64_t PowersOfTen[] = {1,      10,      100,      1000,      10000,
                                    100000, 1000000, 10000000, 100000000, 1000000000};

// The magnitude of a value rounded to whole units of 10^-precision (0 to 9),
// worked out in integers from the exact binary value, mantissa times a power
// of two; exact halves round away from zero. False for magnitudes of 2^52 and
// above, infinities included, and when the units do not fit 64 bits.
bool RoundedUnits(double value, int precision, uint64_t& units) {
    // The value is mantissa times 2^(biased - 1075), 1075 being the bias 1023 plus the 52 fraction
    // bits; shift is the power of two to divide by. A shift of 0 or less means the magnitude is at
    // least 2^52.
    const auto bits = std::bit_cast<uint64_t>(value);
    const auto biased = static_cast<int>(bits >> 52 & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    // Subnormals have no hidden bit and share the exponent of the smallest normal.
    const uint64_t mantissa = biased == 0 ? fraction : fraction | uint64_t{1} << 52;
    const int shift = 1075 - (biased == 0 ? 1 : biased);
    if (shift <= 0)
        return false;
    // The product stays below 2^83, so from a shift of 85 on it rounds to nothing.
    if (shift >= 85) {
        units = 0;
        return true;
    }
    const auto scaled = static_cast<unsigned __int128>(mantissa) * PowersOfTen[precision];
    // Shifting one bit short keeps the halving bit, and adding 1 before the last shift rounds
    // halves up. Because only the magnitude is used, that is away from zero. For 0.125 at
    // precision 2: mantissa 2^52, shift 55, 2^52 * 100 >> 54 is 25, and (25 + 1) >> 1 gives 13
    // units.
    const unsigned __int128 rounded = ((scaled >> (shift - 1)) + 1) >> 1;
    // The magnitude is below 2^52 but times 10^9 it can pass 2^64; the caller then prints it by
    // the exact path.
    if (rounded >> 64 != 0)
        return false;
    units = static_cast<uint64_t>(rounded);
    return true;
}

// Prints units / 10^precision with exactly precision decimals, from the last
// digit backwards so that the point falls in place; a value that rounds to
// zero prints without a sign. Returns the first character; the text ends at end.
char* PutUnits(char* end, bool negative, uint64_t units, int precision) {
    // The sign is taken apart from the units, so -0.001 at precision 2, whose units are 0, prints
    // "0.00".
    const bool sign = negative && units != 0;
    char* first = end;
    int written = 0;
    // For units 13 at precision 2 this writes '3', then '1' and the point, then a leading '0'
    // because the loop runs until one digit stands before the point, giving "0.13". With precision
    // 0 no point is written. 32 bytes hold 20 digits, a point and a sign.
    do {
        *--first = static_cast<char>('0' + units % 10);
        units /= 10;
        if (++written == precision)
            *--first = '.';
    } while (units != 0 || written <= precision);
    if (sign)
        *--first = '-';
    return first;
}

// Prints the decimals of values outside the integer path: magnitudes of 2^52 and above, and long
// doubles that no double holds exactly. Infinities print as words, and those long doubles print
// directly without the halfway rounding.
std::string FixedDigits(long double value, int precision) {
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    const auto asDouble = static_cast<double>(value);
    if (static_cast<long double>(asDouble) != value)
        return ToFixed(value, precision);
    // Exact halves round away from zero, as values are rounded by hand; every
    // other value is printed from its exact binary value.
    const bool half = IsExactHalf(asDouble, precision);
    // One more decimal is printed for a half so that RoundLastDigitAway can round it away from
    // zero.
    std::string text = ToFixed(asDouble, half ? precision + 1 : precision);
    if (half)
        RoundLastDigitAway(text);
    return text;
}

// Puts the field's digits after the padding; with trim, trailing zeros go
// down to one decimal.
void AppendPadded(std::string& out, std::string_view digits, int width, bool trim) {
    // The zeros are trimmed after the padding, so a trimmed field can end up shorter than width:
    // "1.500000000" at width 12 becomes " 1.5". The size test keeps trimming from reaching back
    // into the padding.
    const size_t fieldStart = out.size();
    if (width > 0 && digits.size() < static_cast<size_t>(width))
        out.append(static_cast<size_t>(width) - digits.size(), ' ');
    out += digits;
    if (trim && digits.find('.') != std::string_view::npos) {
        while (out.size() - fieldStart > 1 && out.back() == '0' && out[out.size() - 2] != '.')
            out.pop_back();
    }
}

// The fallback of both AppendFixed overloads.
void AppendExactFixed(std::string& out, long double value, int width, int precision, bool trim) {
    std::string digits = FixedDigits(value, precision);
    // A value that rounds to zero prints without a sign.
    if (digits[0] == '-' && digits.find_first_not_of("0.", 1) == std::string::npos)
        digits.erase(0, 1);
    AppendPadded(out, digits, width, trim);
}

void AppendFixed(std::string& out, double value, int width, int precision, bool trim) {
    // NaN prints nothing, not even the width's padding.
    if (std::isnan(value))
        return;
    uint64_t units = 0;
    if (!RoundedUnits(value, precision, units)) {
        AppendExactFixed(out, value, width, precision, trim);
        return;
    }
    char text[32];
    char* const end = text + sizeof text;
    const char* const first = PutUnits(end, std::signbit(value), units, precision);
    AppendPadded(out, std::string_view(first, static_cast<size_t>(end - first)), width, trim);
}

// A long double that a double holds exactly takes the faster double path, which rounds the same
// way; any other value is printed from its full long double value.
void AppendFixed(std::string& out, long double value, int width, int precision, bool trim) {
    if (std::isnan(value))
        return;
    const auto asDouble = static_cast<double>(value);
    if (static_cast<long double>(asDouble) == value)
        AppendFixed(out, asDouble, width, precision, trim);
    else
        AppendExactFixed(out, value, width, precision, trim);
}

// Anything but the two- and four-digit fields of a date-time text.
char* PutZeroPaddedText(char* out, int64_t value, int width) {
    // Pads with leading zeros up to width; a number longer than width is written in full. The
    // caller's buffer must have room for it.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    for (int length = static_cast<int>(end - buffer); length < width; ++length)
        *out++ = '0';
    for (const char* c = buffer; c != end; ++c)
        *out++ = *c;
    return out;
}

// What "%02w" and "%04w" print; written directly, and small enough to inline,
// because a date-time text is printed for every data row.
inline char* PutZeroPadded(char* out, int64_t value, int width) {
    // Two characters per number from 00 to 99, so value v starts at index 2v.
    static constexpr char Pairs[] = "00010203040506070809101112131415161718192021222324"
                                    "25262728293031323334353637383940414243444546474849"
                                    "50515253545556575859606162636465666768697071727374"
                                    "75767778798081828384858687888990919293949596979899";
    if (width == 2 && value >= 0 && value < 100) {
        std::memcpy(out, Pairs + 2 * value, 2);
        return out + 2;
    }
    // A four-digit year is written as two pairs: 1987 as the pairs for 19 and 87.
    if (width == 4 && value >= 1000 && value < 10000) {
        std::memcpy(out, Pairs + 2 * (value / 100), 2);
        std::memcpy(out + 2, Pairs + 2 * (value % 100), 2);
        return out + 4;
    }
    return PutZeroPaddedText(out, value, width);
}

// The date and time print patterns: month, day, four-digit year and hours,
// minutes, seconds, two digits each, with the regional separators.
char* PutDate(char* out, int32_t month, int32_t day, int32_t year) {
    // With '/' as the separator, month 3, day 7 and year 1987 print as "03/07/1987".
    const char separator = Regional().dateSeparator;
    out = PutZeroPadded(out, month, 2);
    *out++ = separator;
    out = PutZeroPadded(out, day, 2);
    *out++ = separator;
    return PutZeroPadded(out, year, 4);
}

char* PutClock(char* out, int64_t hours, int64_t minutes, int64_t seconds) {
    // Hours of 100 and more get as many digits as they need through PutZeroPaddedText; minutes and
    // seconds must be below 100 to take the fast path.
    const char separator = Regional().timeSeparator;
    out = PutZeroPadded(out, hours, 2);
    *out++ = separator;
    out = PutZeroPadded(out, minutes, 2);
    *out++ = separator;
    return PutZeroPadded(out, seconds, 2);
}

// What "%j" prints, for every data row. In a function of its own, rather than
// in the field switch, the date and clock writers are inlined, which is faster.
void AppendDateTime(std::string& out, TimeValue t, bool use24Hour) {
    int32_t year, month, day, hour, minute, second;
    // The clock fields are whatever DecodeTimeValue returns for use24Hour. The whole text is built
    // on the stack and appended once.
    DecodeTimeValue(t, year, month, day, hour, minute, second, use24Hour);
    char text[128];
    char* end = PutDate(text, month, day, year);
    *end++ = ' ';
    end = PutClock(end, hour, minute, second);
    out.append(text, static_cast<size_t>(end - text));
}

void AppendQuoted(std::string& out, std::string_view text) {
    // An empty text prints nothing, not even quotes. A text with a comma gets double quotes, or
    // single quotes when it contains a double quote. A text that starts with a quote gets the
    // other quote, and any other text prints bare: a,b prints as "a,b".
    if (text.empty())
        return;
    char quote = 0;
    if (text.find(',') != std::string_view::npos)
        quote = text.find('"') != std::string_view::npos ? '\'' : '"';
    else if (text[0] == '"')
        quote = '\'';
    else if (text[0] == '\'')
        quote = '"';
    if (quote != 0)
        out.push_back(quote);
    out.append(text);
    if (quote != 0)
        out.push_back(quote);
}

// Makes every space in the field a '0', padding as well as spaces inside a text. A sign found
// while the field's first character is '0' moves to the front: "  -5" becomes "-005".
void ZeroFill(std::string& out, size_t fieldStart) {
    for (size_t k = fieldStart; k < out.size(); ++k) {
        char& c = out[k];
        if (c == ' ') {
            c = '0';
        } else if ((c == '+' || c == '-') && out[fieldStart] == '0') {
            out[fieldStart] = c;
            c = '0';
        }
    }
}

int ClampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

// Hands out the arguments in order. Past the end Take gives null and TakeInteger gives 0, so
// fields beyond the arguments print empty, zero or just their padding.
class TArgList {
  public:
    explicit TArgList(std::span<const TFormatArg> args) : args_(args) {}
    const TFormatArg* Take() { return next_ < args_.size() ? &args_[next_++] : nullptr; }
    int64_t TakeInteger() {
        const TFormatArg* arg = Take();
        return arg != nullptr ? arg->AsInteger() : 0;
    }
    // A "*" width or precision.
    int TakeCount() { return ClampToInt(TakeInteger()); }

  private:
    std::span<const TFormatArg> args_;
    size_t next_ = 0;
};

void AppendField(std::string& out, char letter, int width, int precision, bool trim, bool use24Hour,
                 TArgList& args) {
    switch (letter) {
    case 'p':
    case 's': {
        // Left-aligned and padded on the right up to width, never cut. A missing argument still
        // gets the padding.
        const TFormatArg* arg = args.Take();
        const size_t start = out.size();
        if (arg != nullptr)
            out.append(arg->AsText());
        if (width > 0 && out.size() - start < static_cast<size_t>(width))
            out.append(static_cast<size_t>(width) - (out.size() - start), ' ');
        break;
    }
    case 'f': {
        // Always exactly width characters, cut or padded on the right: "abcdef" at width 3 prints
        // "abc", and a width of 0 prints nothing.
        const TFormatArg* arg = args.Take();
        const std::string_view text = arg != nullptr ? arg->AsText() : std::string_view();
        const size_t count = width > 0 ? static_cast<size_t>(width) : 0;
        out.append(text.substr(0, count));
        if (text.size() < count)
            out.append(count - text.size(), ' ');
        break;
    }
    case 'c': {
        // Writes the integer's low byte as one character; a text argument prints nothing, though
        // the argument is used up.
        const TFormatArg* arg = args.Take();
        if (arg != nullptr && arg->Kind() != TFormatArg::TKind::Text)
            out.push_back(static_cast<char>(arg->AsInteger()));
        break;
    }
    case 'i':
    case 'w':
    case 'l':
        AppendInteger(out, args.TakeInteger(), width);
        break;
    case 'm':
        // The integer counts thousandths: 1500 at precision 2 prints "1.50".
        AppendFixed(out, args.TakeInteger() / 1000.0L, width, precision, trim);
        break;
    case 'r':
    case 'x': {
        const TFormatArg* arg = args.Take();
        // Without an argument this prints 0 at the given width and precision.
        double value = 0;
        if (arg == nullptr || arg->AsDouble(value))
            AppendFixed(out, value, width, precision, trim);
        else
            AppendFixed(out, arg->AsReal(), width, precision, trim);
        break;
    }
    case 'b':
        out.append(args.TakeInteger() != 0 ? "Yes" : "No");
        break;
    case '"': {
        const TFormatArg* arg = args.Take();
        if (arg != nullptr)
            AppendQuoted(out, arg->AsText());
        break;
    }
    case 'j':
        // The integer argument is taken as a TimeValue and printed as date, blank and clock.
        AppendDateTime(out, args.TakeInteger(), use24Hour);
        break;
    case 'd': {
        int32_t year, month, day;
        DayToDate(static_cast<DayNum>(args.TakeInteger()), year, month, day);
        char text[128];
        out.append(text, PutDate(text, month, day, year));
        break;
    }
    case 't': {
        // Signed seconds print as a sign and hours, minutes and seconds: -90061 gives "-25:01:01"
        // with ':' as the separator.
        const int64_t seconds = args.TakeInteger();
        if (seconds < 0)
            out.push_back('-');
        const int64_t magnitude = seconds < 0 ? -seconds : seconds;
        char text[128];
        out.append(text, PutClock(text, magnitude / 3600, magnitude % 3600 / 60, magnitude % 60));
        break;
    }
    case 'n':
        out.append("\r\n");
        break;
    case ' ':
        out.push_back(static_cast<char>(0xA0));
        break;
    // An unknown letter prints nothing and takes no argument, so later fields still get their own
    // arguments.
    default:
        break;
    }
}

// Reads decimal digits at pos; false when there are none.
bool ParseNumber(std::string_view pattern, size_t& pos, int& value) {
    if (pos >= pattern.size() || !IsDigit(pattern[pos]))
        return false;
    // Digits keep being read after the value passes the 32-bit limit, but they no longer count:
    // "99999999999" reads as 2147483647 and pos ends after all eleven digits.
    int64_t result = 0;
    while (pos < pattern.size() && IsDigit(pattern[pos])) {
        if (result < std::numeric_limits<int32_t>::max())
            result = result * 10 + (pattern[pos] - '0');
        ++pos;
    }
    value = static_cast<int>(std::min<int64_t>(result, std::numeric_limits<int32_t>::max()));
    return true;
}

} // namespace

void FormatAppend(std::string& text, std::string_view pattern, std::span<const TFormatArg> args,
                  bool use24Hour) {
    TArgList list(args);
    const size_t n = pattern.size();
    size_t i = 0;
    // Each turn copies one literal run and then handles at most one field or "%%".
    while (i < n) {
        // Patterns are short; a plain loop finds the next field sooner than a library search.
        size_t literalEnd = i;
        while (literalEnd < n && pattern[literalEnd] != '%')
            ++literalEnd;
        if (literalEnd != i) {
            text.append(pattern.substr(i, literalEnd - i));
            if (literalEnd == n)
                return;
            i = literalEnd;
        }
        // A '%' at the very end of the pattern prints nothing.
        ++i;
        if (i >= n)
            return;
        if (pattern[i] == '%') {
            text.push_back('%');
            ++i;
            continue;
        }
        bool zeroFill = false;
        // Taken before the separating comma is added, so the zero fill also goes over that comma.
        const size_t fieldStart = text.size();
        // The zero flag only counts directly after the '%'.
        if (pattern[i] == '0') {
            zeroFill = true;
            ++i;
        }
        int width = 0;
        int precision = 6;
        bool hasWidth = false;
        // A "*" width uses the next argument before the field's own value does; so does a "*"
        // precision, which comes after it.
        if (i < n && pattern[i] == '*') {
            width = list.TakeCount();
            hasWidth = true;
            ++i;
        } else {
            hasWidth = ParseNumber(pattern, i, width);
        }
        // A precision is read only after a width, as in "%8.2r" or "%*.*r".
        if (hasWidth && i < n && pattern[i] == '.') {
            ++i;
            if (i < n && pattern[i] == '*') {
                precision = list.TakeCount();
                ++i;
            } else {
                ParseNumber(pattern, i, precision);
            }
        }
        // A pattern that ends inside a field drops that field.
        if (i >= n)
            return;
        const char letter = pattern[i++];
        // Negative "*" counts mean 0. A precision above 9 keeps 9 decimals and turns on trimming,
        // because PowersOfTen ends at 10^9: "%12.10r" of 1.5 prints " 1.5".
        width = std::max(width, 0);
        precision = std::max(precision, 0);
        const bool trim = precision > 9;
        if (trim)
            precision = 9;
        // The test looks at the whole text, including anything in it before this call, so an
        // uppercase field starts without a comma only when the text is still empty.
        if (letter >= 'A' && letter <= 'Z' && !text.empty())
            text.push_back(',');
        const char kind =
            (letter >= 'A' && letter <= 'Z') ? static_cast<char>(letter - 'A' + 'a') : letter;
        AppendField(text, kind, width, precision, trim, use24Hour, list);
        if (zeroFill)
            ZeroFill(text, fieldStart);
    }
}

void FormatAppend(std::string& text, std::string_view pattern,
                  std::initializer_list<TFormatArg> args, bool use24Hour) {
    FormatAppend(text, pattern, std::span<const TFormatArg>(args.begin(), args.size()), use24Hour);
}

// The same as FormatAppend, into a new string.
std::string FormatText(std::string_view pattern, std::span<const TFormatArg> args, bool use24Hour) {
    std::string text;
    FormatAppend(text, pattern, args, use24Hour);
    return text;
}

std::string FormatText(std::string_view pattern, std::initializer_list<TFormatArg> args,
                       bool use24Hour) {
    return FormatText(pattern, std::span<const TFormatArg>(args.begin(), args.size()), use24Hour);
}

namespace {

bool IsEndOfLine(char c) {
    return c == '\n' || c == '\r';
}

bool EqualIgnoringCase(char a, char b) {
    return UpperAscii(a) == UpperAscii(b);
}

// Numbers convert to the variable's type; texts go only into texts.
template <class T> void Store(const TScanTarget* target, T value) {
    if (target == nullptr)
        return;
    std::visit(
        [&](auto* variable) {
            using V = std::remove_pointer_t<decltype(variable)>;
            if constexpr (std::is_same_v<T, std::string_view>) {
                if constexpr (std::is_same_v<V, std::string>)
                    variable->assign(value);
            } else if constexpr (std::is_arithmetic_v<V>) {
                // NOLINTNEXTLINE(bugprone-signed-char-misuse): false positive: %c fills only chars
                *variable = static_cast<V>(value);
            }
        },
        *target);
}

// The current value of an integer variable; a null or non-integer target reads as 0. A "*" width
// and the "q" field read their value from here.
int64_t IntegerValue(const TScanTarget* target) {
    if (target == nullptr)
        return 0;
    return std::visit(
        [](auto* variable) -> int64_t {
            using V = std::remove_pointer_t<decltype(variable)>;
            if constexpr (std::is_integral_v<V>)
                return static_cast<int64_t>(*variable);
            else
                return 0;
        },
        *target);
}

// Sign, digits, optional point with digits, optional exponent; false when the
// characters from start to end do not form a number.
bool IsNumberText(std::string_view field) {
    // At least one digit must stand on either side of the point, so ".5" and "5." pass while ".",
    // "e5" and the empty text fail; words such as inf do not pass.
    size_t i = 0;
    if (i < field.size() && (field[i] == '+' || field[i] == '-'))
        ++i;
    size_t mantissaDigits = 0;
    while (i < field.size() && IsDigit(field[i])) {
        ++i;
        ++mantissaDigits;
    }
    if (i < field.size() && field[i] == '.') {
        ++i;
        while (i < field.size() && IsDigit(field[i])) {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < field.size() && (field[i] == 'e' || field[i] == 'E')) {
        ++i;
        if (i < field.size() && (field[i] == '+' || field[i] == '-'))
            ++i;
        size_t exponentDigits = 0;
        while (i < field.size() && IsDigit(field[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    return i == field.size();
}

template <class T> bool ParseReal(std::string_view field, T& value) {
    // The value is 0 when the text is no number. from_chars takes no leading plus, so that is
    // removed first. An out-of-range number fails and leaves the value at 0, since from_chars does
    // not write it then.
    value = 0;
    if (!IsNumberText(field))
        return false;
    if (field[0] == '+')
        field.remove_prefix(1);
    const auto result = std::from_chars(field.data(), field.data() + field.size(), value);
    return result.ec == std::errc();
}

// index_ is a 0-based position in text_, and next_ counts the targets already used. Each field
// takes its target in order whether or not it reads successfully, so later fields stay matched to
// their variables.
class TScanner {
  public:
    TScanner(std::string_view text, size_t index, std::span<const TScanTarget> targets)
        : text_(text), index_(index), targets_(targets) {}

    bool Run(std::string_view pattern);
    size_t Index() const { return index_; }

  private:
    const TScanTarget* Take() { return next_ < targets_.size() ? &targets_[next_++] : nullptr; }
    size_t UpTo(char stop, size_t limit) const;
    bool ReadField(char kind, bool hasTerminator, char terminator, int width);
    bool ReadNested(const std::string& pattern, std::span<const TScanTarget> fields);
    bool ReadInteger(size_t limit, bool allowSign, int64_t maximum, int64_t& value);
    std::string_view NumberSpan(size_t limit);
    bool ReadBoolean();

    std::string_view text_;
    size_t index_;
    std::span<const TScanTarget> targets_;
    size_t next_ = 0;
};

size_t TScanner::UpTo(char stop, size_t limit) const {
    // Stops before stop, before a line end, or at limit; the stop character itself is not
    // consumed. Given '\0' it runs to the line end or the limit.
    size_t end = index_;
    while (end < limit && text_[end] != stop && !IsEndOfLine(text_[end]))
        ++end;
    return end;
}

bool TScanner::ReadNested(const std::string& pattern, std::span<const TScanTarget> fields) {
    // The nested scanner fills only the local fields. Its position is adopted even when it fails,
    // so the outer scan goes on from wherever the nested one stopped.
    TScanner nested(text_, index_, fields);
    const bool ok = nested.Run(pattern);
    index_ = nested.Index();
    return ok;
}

bool TScanner::ReadInteger(size_t limit, bool allowSign, int64_t maximum, int64_t& value) {
    // A sign with no digits after it fails, but the sign stays consumed.
    bool negative = false;
    if (allowSign && index_ < limit && (text_[index_] == '+' || text_[index_] == '-')) {
        negative = text_[index_] == '-';
        ++index_;
    }
    const size_t digitsStart = index_;
    // A negative number reaches one further, as the most negative integer does.
    const uint64_t most = static_cast<uint64_t>(maximum) + (negative ? 1 : 0);
    uint64_t magnitude = 0;
    bool fits = true;
    while (index_ < limit && IsDigit(text_[index_])) {
        const auto digit = static_cast<uint64_t>(text_[index_] - '0');
        // The check is magnitude * 10 + digit > most, rearranged so that it cannot overflow. With
        // a 32-bit maximum "-2147483648" fits but "2147483648" does not; digits past the overflow
        // are still consumed, and the value becomes 0.
        if (magnitude > (most - digit) / 10)
            fits = false;
        else
            magnitude = magnitude * 10 + digit;
        ++index_;
    }
    const bool ok = index_ > digitsStart && fits;
    // Negated unsigned: the most negative integer has no positive twin.
    value = ok ? static_cast<int64_t>(negative ? 0 - magnitude : magnitude) : 0;
    return ok;
}

std::string_view TScanner::NumberSpan(size_t limit) {
    // Takes the longest part shaped like a number, but does not check it: "-." or "1e" is consumed
    // here and then rejected by ParseReal.
    const size_t start = index_;
    auto skipDigits = [&] {
        while (index_ < limit && IsDigit(text_[index_]))
            ++index_;
    };
    if (index_ < limit && (text_[index_] == '+' || text_[index_] == '-'))
        ++index_;
    skipDigits();
    if (index_ < limit && text_[index_] == '.') {
        ++index_;
        skipDigits();
    }
    if (index_ < limit && (text_[index_] == 'e' || text_[index_] == 'E')) {
        ++index_;
        if (index_ < limit && (text_[index_] == '+' || text_[index_] == '-'))
            ++index_;
        skipDigits();
    }
    return text_.substr(start, index_ - start);
}

bool TScanner::ReadBoolean() {
    struct TWord {
        std::string_view text;
        bool value;
    };
    // Compared in this order as case-insensitive prefixes of the rest of the text, so "YES" must
    // come before "Y" and "NO" before "N". The field's width is not applied.
    static constexpr TWord words[] = {{"YES", true},  {"Y", true},    {"TRUE", true},
                                      {"OK", true},   {"ON", true},   {"1", true},
                                      {"NO", false},  {"N", false},   {"FALSE", false},
                                      {"BAD", false}, {"OFF", false}, {"0", false}};
    const TScanTarget* target = Take();
    for (const TWord& word : words) {
        if (text_.size() - index_ < word.text.size())
            continue;
        bool match = true;
        for (size_t k = 0; k < word.text.size() && match; ++k)
            match = EqualIgnoringCase(text_[index_ + k], word.text[k]);
        if (match) {
            index_ += word.text.size();
            Store(target, word.value);
            return true;
        }
    }
    // When no word matches, false is stored and nothing is consumed.
    Store(target, false);
    return false;
}

bool TScanner::ReadField(char kind, bool hasTerminator, char terminator, int width) {
    const size_t length = text_.size();
    // A width counts characters from the current position; a width of 0 reaches to the end of the
    // text.
    const size_t limit = width > 0 ? std::min(length, index_ + static_cast<size_t>(width)) : length;
    // A field without a terminator in the pattern runs to the end of the text.
    const char stop = hasTerminator ? terminator : '\0';
    switch (kind) {
    case '_':
        // Skips blanks and control characters, meaning anything outside '!' to '~'. It takes no
        // target and never fails.
        while (index_ < limit && !(text_[index_] >= '!' && text_[index_] <= '~'))
            ++index_;
        return true;
    case 'p': {
        // Stops before a comma, which the field leaves for the pattern to match.
        const size_t end = UpTo(',', limit);
        Store(Take(), text_.substr(index_, end - index_));
        index_ = end;
        return true;
    }
    case 'c':
        // Takes one character whatever the width; at the end of the text it stores '\0' and does
        // not move.
        if (index_ < length) {
            Store(Take(), text_[index_]);
            ++index_;
        } else {
            Store(Take(), '\0');
        }
        return true;
    case 'i':
    case 'l': {
        // A 64-bit variable takes numbers of 64 bits, any other those of 32.
        const TScanTarget* target = Take();
        const bool wide = target != nullptr && std::holds_alternative<int64_t*>(*target);
        int64_t value = 0;
        const bool ok = ReadInteger(limit, true,
                                    wide ? std::numeric_limits<int64_t>::max()
                                         : std::numeric_limits<int32_t>::max(),
                                    value);
        Store(target, value);
        return ok;
    }
    case 'w': {
        int64_t value = 0;
        // Unsigned, with no sign allowed, and at most 65535.
        const bool ok = ReadInteger(limit, false, 65535, value);
        Store(Take(), static_cast<uint16_t>(value));
        return ok;
    }
    case 'e': {
        const size_t end = UpTo(',', limit);
        float value = 0;
        const bool ok = ParseReal(text_.substr(index_, end - index_), value);
        index_ = end;
        const TScanTarget* target = Take();
        // When the text up to the comma is no number, a float target has all of its bits set,
        // which as an IEEE float is a NaN, and any other target gets 0.
        if (ok) {
            Store(target, value);
        } else if (target != nullptr && std::holds_alternative<float*>(*target)) {
            std::memset(std::get<float*>(*target), 0xFF, sizeof(float));
        } else {
            Store(target, 0);
        }
        return ok;
    }
    case 'r': {
        float value = 0;
        const bool ok = ParseReal(NumberSpan(limit), value);
        Store(Take(), value);
        return ok;
    }
    case 'x': {
        double value = 0;
        const bool ok = ParseReal(NumberSpan(limit), value);
        Store(Take(), value);
        return ok;
    }
    case 'm': {
        float value = 0;
        const bool ok = ParseReal(NumberSpan(limit), value);
        // Truncates toward zero: "1.5" stores 1500. A product of 2^31 or more in magnitude stores
        // 0 and fails.
        const float thousands = value * 1000.0f;
        const bool fits = std::fabs(thousands) < 2147483648.0f;
        Store(Take(), fits ? static_cast<int32_t>(thousands) : 0);
        return ok && fits;
    }
    case 'b':
        return ReadBoolean();
    case 's': {
        // After the text, one more character is consumed if any is left: the terminator, the line
        // end, or the character at the width limit.
        const size_t end = UpTo(stop, limit);
        Store(Take(), text_.substr(index_, end - index_));
        index_ = end;
        if (index_ < length)
            ++index_;
        return true;
    }
    case '"': {
        std::string_view value;
        // A quoted value runs to its matching quote regardless of width, then skips to the
        // terminator. Afterwards one printable character is stepped over, meaning the terminator;
        // a line end is not.
        if (index_ < length && (text_[index_] == '"' || text_[index_] == '\'')) {
            const char quote = text_[index_++];
            const size_t end = UpTo(quote, length);
            value = text_.substr(index_, end - index_);
            index_ = end;
            if (index_ < length && text_[index_] == quote)
                ++index_;
            index_ = UpTo(stop, length);
        } else {
            const size_t end = UpTo(stop, limit);
            value = text_.substr(index_, end - index_);
            index_ = end;
        }
        Store(Take(), value);
        if (index_ < length && static_cast<unsigned char>(text_[index_]) >= 32)
            ++index_;
        return true;
    }
    case 'v': {
        const size_t start = index_;
        bool quoted = false;
        // Keeps the text as it stands, quotes included. Each terminator character switches quoting
        // on or off, and commas inside quoting are kept: "%v\"" on "a,b",c takes "a,b" with its
        // quotes and stops before the last comma.
        while (index_ < limit && !IsEndOfLine(text_[index_]) && (quoted || text_[index_] != ',')) {
            if (hasTerminator && text_[index_] == terminator)
                quoted = !quoted;
            ++index_;
        }
        Store(Take(), text_.substr(start, index_ - start));
        return true;
    }
    case '?': {
        // Here the width is an absolute end position in the text, not a count from the current
        // position. Without a terminator the search always fails.
        const size_t searchEnd = width > 0 ? std::min(length, static_cast<size_t>(width)) : length;
        while (index_ < searchEnd && !(hasTerminator && text_[index_] == terminator))
            ++index_;
        if (index_ < searchEnd) {
            ++index_;
            return true;
        }
        return false;
    }
    case 'n':
        // Only a CR LF pair matches, not a lone LF.
        if (index_ + 1 < length && text_[index_] == '\r' && text_[index_ + 1] == '\n') {
            index_ += 2;
            return true;
        }
        return false;
    case 'd': {
        // The nested scan's fields are read into 16-bit locals. The encoded result is stored even
        // when that scan fails, from whatever fields it did read.
        uint16_t month = 0, day = 0, year = 0;
        const TScanTarget fields[] = {&month, &day, &year};
        const bool ok = ReadNested(Regional().dateScan, fields);
        Store(Take(), DayNumber(year, month, day));
        return ok;
    }
    case 'j': {
        uint16_t month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
        const TScanTarget fields[] = {&month, &day, &year, &hour, &minute, &second};
        const bool ok = ReadNested(Regional().dateTimeScan, fields);
        Store(Take(), EncodeTimeValue(year, month, day, hour, minute, second));
        return ok;
    }
    case 't': {
        // The sign is read before the nested scan, which sees only the digits and separators; a
        // '-' stores negative seconds.
        bool negative = false;
        if (index_ < length && (text_[index_] == '-' || text_[index_] == '+'))
            negative = text_[index_++] == '-';
        uint16_t hour = 0, minute = 0, second = 0;
        const TScanTarget fields[] = {&hour, &minute, &second};
        const bool ok = ReadNested(Regional().timeScan, fields);
        const int32_t seconds = HmsToSeconds(hour, minute, second);
        Store(Take(), negative ? -seconds : seconds);
        return ok;
    }
    case 'q': {
        const size_t end = UpTo(',', limit);
        const TScanTarget* target = Take();
        // The variable's current value goes into ParseTimeText along with the text up to the
        // comma. This field always succeeds.
        Store(target, ParseTimeText(text_.substr(index_, end - index_), IntegerValue(target)));
        index_ = end;
        return true;
    }
    default:
        // An unknown letter counts as an error and takes no target.
        return false;
    }
}

bool TScanner::Run(std::string_view pattern) {
    bool result = true;
    bool counting = true;
    const size_t n = pattern.size();
    size_t i = 0;
    while (i < n) {
        bool error = false;
        const char c = pattern[i++];
        // A literal is any character but '%', or "%%", which matches one '%' in the text.
        const bool literal = c != '%' || (i < n && pattern[i] == '%');
        if (literal) {
            if (c == '%')
                ++i;
            if (index_ < text_.size() && EqualIgnoringCase(text_[index_], c)) {
                ++index_;
            } else {
                // On a mismatch one character of text is still consumed, so the text and the
                // pattern stay in step and the following fields are still read.
                error = true;
                if (index_ < text_.size())
                    ++index_;
            }
        } else {
            int width = 0;
            bool hasWidth = false;
            if (i < n && pattern[i] == '*') {
                // Unlike in formatting, a "*" width takes the next target and reads that
                // variable's current value.
                width = ClampToInt(IntegerValue(Take()));
                hasWidth = true;
                ++i;
            } else {
                hasWidth = ParseNumber(pattern, i, width);
            }
            if (hasWidth && i < n && pattern[i] == '.') {
                ++i;
                // Precisions are read only to move past them; a "*" precision still uses up a
                // target.
                int unusedPrecision = 0;
                if (i < n && pattern[i] == '*') {
                    Take();
                    ++i;
                } else {
                    ParseNumber(pattern, i, unusedPrecision);
                }
            }
            if (i >= n)
                break;
            const char letter = pattern[i++];
            const char kind =
                (letter >= 'A' && letter <= 'Z') ? static_cast<char>(letter - 'A' + 'a') : letter;
            // Errors between "%[" and "%]" do not make the result false.
            if (kind == '[') {
                counting = false;
            } else if (kind == ']') {
                counting = true;
            } else {
                // The pattern character right after these letters is their terminator and is not
                // matched as a literal.
                const bool takesTerminator =
                    kind == 's' || kind == '"' || kind == 'v' || kind == '?';
                const bool hasTerminator = takesTerminator && i < n;
                const char terminator = hasTerminator ? pattern[i++] : '\0';
                error = !ReadField(kind, hasTerminator, terminator, std::max(width, 0));
                if (takesTerminator && !hasTerminator)
                    i = n;
            }
            // An uppercase field also skips whatever remains up to the next comma, and that comma
            // too, so each field reads one comma-separated column.
            if (letter >= 'A' && letter <= 'Z') {
                while (index_ < text_.size() && text_[index_] != ',' && !IsEndOfLine(text_[index_]))
                    ++index_;
                if (index_ < text_.size() && text_[index_] == ',')
                    ++index_;
            }
        }
        // The scan goes on after errors; every field is still tried and stored.
        if (error && counting)
            result = false;
    }
    return result;
}

} // namespace

bool ScanTextAt(std::string_view text, int& position, std::string_view pattern,
                std::span<const TScanTarget> targets) {
    // position is 1-based both in and out; 0 or 1 starts at the first character, and a start past
    // the end is clamped to the end. Starting at position 3 and consuming 4 characters leaves
    // position at 7.
    const size_t start = position <= 1 ? 0 : static_cast<size_t>(position - 1);
    TScanner scanner(text, std::min(start, text.size()), targets);
    const bool result = scanner.Run(pattern);
    position = static_cast<int>(scanner.Index()) + 1;
    return result;
}

bool ScanTextAt(std::string_view text, int& position, std::string_view pattern,
                std::initializer_list<TScanTarget> targets) {
    return ScanTextAt(text, position, pattern,
                      std::span<const TScanTarget>(targets.begin(), targets.size()));
}

bool ScanText(std::string_view text, std::string_view pattern,
              std::initializer_list<TScanTarget> targets) {
    // Starts at the first character, and the final position is not returned.
    int position = 1;
    return ScanTextAt(text, position, pattern, targets);
}
