#include "support/Format.h"
#include "support/Regional.h"
#include "support/TimeValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Under the 24-hour convention of a group with Use 24 Hour.
constexpr bool Use24Hour = true;

struct Case {
    const char* pattern;
    std::vector<TFormatArg> args;
    std::string expected;
};

void ExpectAll(const std::vector<Case>& cases, bool use24Hour = false) {
    for (const Case& c : cases)
        EXPECT_EQ(FormatText(c.pattern, c.args, use24Hour), c.expected) << "pattern " << c.pattern;
}

TEST(FormatText, IntegersWidthsAndZeroFill) {
    ExpectAll({
        {"%02w:%02w", {5, 7}, "05:07"},
        {"%5i|", {-42}, "  -42|"},
        {"%05i", {-42}, "-0042"},
        {"%02w", {5}, "05"},
        {"%04w%02w%02w%02w%02w", {2004, 12, 31, 13, 5}, "200412311305"},
        {"%i", {-2147483647 - 1}, "-2147483648"},
        {"%*i|", {4, 7}, "   7|"},
        {"%1i", {12345}, "12345"},
        {"a%05i", {-42}, "a-0042"},
        {"%03i", {+7}, "007"},
        {"x%I", {3}, "x,3"},
        {"%I", {3}, "3"},
        {"%05I", {-42}, "-0042"},
    });
}

// Integer arguments keep their 64 bits.
TEST(FormatText, IntegersOf64Bits) {
    ExpectAll({
        {"%i", {int64_t{1} << 40}, "1099511627776"},
        {"%i", {std::numeric_limits<int64_t>::min()}, "-9223372036854775808"},
        {"%12i|", {int64_t{-5000000000}}, " -5000000000|"},
        {"x%I", {int64_t{4294967296}}, "x,4294967296"},
        {"%b", {int64_t{1} << 32}, "Yes"},
        {"%1.3m", {int64_t{5000000001}}, "5000000.001"},
        {"%t", {int64_t{3600} * 1000000 + 61}, "1000000:01:01"},
    });
}

TEST(FormatText, TextsCommaModeAndLiterals) {
    ExpectAll({
        {"%p=%P", {"a", "b"}, "a=,b"},
        {"%P", {"x"}, "x"},
        {"%5p|", {"ab"}, "ab   |"},
        {"%1p|", {"abc"}, "abc|"},
        {"%3f|", {"abcdef"}, "abc|"},
        {"%p", {42}, ""},
        {"Error 1302: PollGroup %p: Data export failed",
         {"G1"},
         "Error 1302: PollGroup G1: Data export failed"},
        {"50%%", {}, "50%"},
        {"%c%c", {'o', 'k'}, "ok"},
        {"%b/%B", {true, false}, "Yes/,No"},
        {"a%nb", {}, "a\r\nb"},
        {"% ", {}, "\xA0"},
        {"%k|%i", {5}, "|5"},
        {"end%", {}, "end"},
        {"end%05", {1}, "end"},
    });
}

TEST(FormatText, QuotingRule) {
    ExpectAll({
        {"%\"", {"a,b"}, "\"a,b\""},
        {"%\"", {"a,\"b"}, "'a,\"b'"},
        {"%\"", {"'ab"}, "\"'ab\""},
        {"%\"", {"\"ab"}, "'\"ab'"},
        {"%\"", {"plain text"}, "plain text"},
        {"[%\"]", {""}, "[]"},
    });
}

TEST(FormatText, FixedPoint) {
    ExpectAll({
        {"%8.3r", {2.5}, "   2.500"},
        {"%1.12r", {2.5}, "2.5"},
        {"%1.12r", {2.0}, "2.0"},
        {"%1.12r", {100.0}, "100.0"},
        {"%.2r", {2.5}, "2r"},
        {"%m", {1500}, "1.500000"},
        {"%1.1m", {1500}, "1.5"},
        {"%1.1m", {-250}, "-0.3"},
        {"%r", {1.0}, "1.000000"},
        {"%1.2x", {-3.14159}, "-3.14"},
        {"%1.*r", {2, 12.345678}, "12.35"},
        {"%*.*r|", {7, 1, 2.25}, "    2.3|"},
        {"%1.0r", {2.5}, "3"},
        {"%1.0r", {-2.5}, "-3"},
        {"%1.2r", {0.125}, "0.13"},
        {"%1.2r", {1.005}, "1.00"},
        {"%1.2r", {9.995}, "9.99"},
        {"%1.1r", {9.95}, "9.9"},
        {"%1.0r", {99.5}, "100"},
        {"%1.2r", {99.875}, "99.88"},
        {"%1.2r", {-0.001}, "0.00"},
        {"%1.3r", {1234567.0}, "1234567.000"},
        {"%06.2r", {-1.5}, "-01.50"},
        {"%R", {1.5}, "1.500000"},
        {"%1.3r", {0.1L}, "0.100"},
        {"%5.1r", {std::numeric_limits<double>::infinity()}, "  INF"},
        {"%6.2r|", {-std::numeric_limits<double>::infinity()}, "  -INF|"},
        {"%12.10r|", {1.0}, " 1.0|"},
        {"%012.10r", {1.0}, "01.0"},
        {"%1.12r", {-0.5}, "-0.5"},
        {"%1.12r", {123.4560001}, "123.4560001"},
        {"%08.3r", {-2.5}, "-002.500"},
        {"%8.2X|", {-0.001}, "    0.00|"},
        {"%x", {1234.5678}, "1234.567800"},
        {"%1.0r", {0.5}, "1"},
        {"%1.0r", {-0.5}, "-1"},
        {"%1.0r", {-0.0}, "0"},
        {"%1.3r", {-0.0004}, "0.000"},
        {"%1.2r", {-0.005}, "-0.01"},
        {"%1.2r", {1.125}, "1.13"},
        {"%1.2r", {-1.125}, "-1.13"},
        {"%1.2r", {2.675}, "2.67"},
        {"%1.9r", {-0.0000000015}, "-0.000000001"},
        {"%1.9r", {999999999.9999999995}, "1000000000.000000000"},
        {"%1.2r", {9007199254740991.0}, "9007199254740991.00"},
        {"%1.2r", {-4503599627370495.5}, "-4503599627370495.50"},
        {"%1.0r", {2251799813685248.5}, "2251799813685249"},
        {"%1.9r", {2251799813685248.5}, "2251799813685248.500000000"},
        {"%1.9r", {18446744073.709552}, "18446744073.709552765"},
        {"%1.2r", {1e20}, "100000000000000000000.00"},
    });
}

// The argument kinds a real field meets: floats and long doubles, integers,
// texts and no argument at all.
TEST(FormatText, FixedPointOfEveryArgumentKind) {
    ExpectAll({
        {"%1.2r", {2.675f}, "2.67"},
        {"%1.2r", {7}, "7.00"},
        {"%1.2r", {"text"}, "0.00"},
        {"%1.2r", {}, "0.00"},
        {"%1.2r", {2.5L}, "2.50"},
        {"%1.1r", {0.25L}, "0.3"},
        {"%1.2r", {-2.345L}, "-2.35"},
        {"%1.0r", {9007199254740993.5L}, "9007199254740994"},
        {"%1.2m", {-15}, "-0.01"},
        {"%1.3m", {1234567}, "1234.567"},
        {"%1.2m", {-1}, "0.00"},
        {"%i", {2.9L}, "2"},
        {"%i", {-3.7}, "-3"},
        {"%i", {1e10}, "0"},
        {"%i", {2.5f}, "2"},
        {"%c", {65.2}, "A"},
    });
}

// Magnitudes far below the last decimal print as zero, without a sign, at
// every precision.
TEST(FormatText, FixedPointOfTinyMagnitudes) {
    for (const double value : {1e-46, -1e-46, 1e-100, -1e-100, -1e-300, 2.2250738585072014e-308,
                               -4.9406564584124654e-324}) {
        for (int precision = 0; precision <= 9; ++precision) {
            const std::string zero =
                precision == 0 ? "0" : "0." + std::string(static_cast<size_t>(precision), '0');
            EXPECT_EQ(FormatText("%1.*r", {precision, value}), zero)
                << value << " with " << precision << " decimals";
        }
    }
}

// The decimals of a value's whole expansion: as many as its lowest set bit
// lies places below the point.
int ExpansionDecimals(double value) {
    if (value == 0)
        return 0;
    int exponent = 0;
    const double mantissa = std::frexp(std::fabs(value), &exponent);
    const auto bits = static_cast<uint64_t>(std::ldexp(mantissa, 53));
    return std::max(0, 53 - exponent - std::countr_zero(bits));
}

// The value's exact decimal expansion rounded by hand, halves away from zero.
std::string RoundedExactly(double value, int precision) {
    // The longest expansion, of the smallest subnormal, has 1074 decimals.
    char expansion[1500];
    std::snprintf(expansion, sizeof expansion, "%.*f",
                  std::max(ExpansionDecimals(value), precision + 1), value);
    std::string text(expansion);
    const size_t point = text.find('.');
    const bool up = text[point + 1 + static_cast<size_t>(precision)] >= '5';
    text.resize(point + 1 + static_cast<size_t>(precision));
    if (precision == 0)
        text.pop_back();
    if (up) {
        size_t i = text.size();
        while (i-- > 0) {
            if (text[i] == '.' || text[i] == '-')
                continue;
            if (text[i] != '9') {
                ++text[i];
                break;
            }
            text[i] = '0';
        }
        if (i == static_cast<size_t>(-1)) {
            const size_t first = text[0] == '-' ? 1 : 0;
            text = text.substr(0, first) + "1" + text.substr(first);
        }
    }
    if (text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
        text.erase(0, 1);
    return text;
}

// Typical readings, stored with more or fewer decimals than the sensor prints.
TEST(FormatText, FixedPointMatchesTheExactRoundingOfTheValue) {
    std::mt19937_64 random(20041231);
    for (int i = 0; i < 300000; ++i) {
        const int decimals = static_cast<int>(random() % 10);
        const int precision = static_cast<int>(random() % 10);
        const auto units = static_cast<int64_t>(random() % 2000000000) - 1000000000;
        const double value = static_cast<double>(units) / std::pow(10.0, decimals);
        ASSERT_EQ(FormatText("%1.*r", {precision, value}), RoundedExactly(value, precision))
            << units << " / 10^" << decimals << " with " << precision << " decimals";
    }
}

// Values at the edges of the rounding: next to halfway between two last
// decimals, exact binary halves, around 2^52 and where the value in units of
// the last decimal leaves 64 bits, tiny and arbitrary bit patterns, both signs.
TEST(FormatText, FixedPointMatchesTheExactRoundingAtItsEdges) {
    std::mt19937_64 random(19850101);
    const auto steps = [&](double value, int most) {
        const int count = static_cast<int>(random() % static_cast<uint64_t>(2 * most + 1)) - most;
        for (int k = 0; k < std::abs(count); ++k)
            value = std::nextafter(value, count > 0 ? INFINITY : -INFINITY);
        return value;
    };
    for (int i = 0; i < 60000; ++i) {
        const int precision = static_cast<int>(random() % 10);
        const double scale = std::pow(10.0, precision);
        double value = 0;
        switch (i % 6) {
        case 0: {
            const auto k = static_cast<double>(random() % 1000000000000);
            value = steps((k + 0.5) / scale, 3);
            break;
        }
        case 1: {
            const auto odd = static_cast<double>((random() % (uint64_t{1} << 40)) * 2 + 1);
            value = std::ldexp(odd, -static_cast<int>(random() % 64));
            break;
        }
        case 2: {
            const double edges[] = {0x1p52, 0x1p53, 0x1p63 / scale, 0x1p64 / scale, 0x1p53 / scale};
            value = steps(edges[random() % 5], 40);
            break;
        }
        case 3:
            value = std::ldexp(static_cast<double>(random() >> 11),
                               -static_cast<int>(random() % 1100) - 53);
            break;
        case 4:
            do {
                value = std::bit_cast<double>(random());
            } while (!std::isfinite(value));
            break;
        default:
            value = steps(static_cast<double>(random() % 100000) / scale, 2);
            break;
        }
        if (random() % 2 == 0)
            value = -value;
        ASSERT_EQ(FormatText("%1.*r", {precision, value}), RoundedExactly(value, precision))
            << std::hexfloat << value << " with " << precision << " decimals";
    }
}

TEST(FormatText, NotANumberPrintsNothing) {
    EXPECT_EQ(FormatText("[%1.2r]", {std::numeric_limits<double>::quiet_NaN()}), "[]");
    EXPECT_EQ(FormatText("[%5.2r]", {-std::numeric_limits<double>::quiet_NaN()}), "[]");
    EXPECT_EQ(FormatText("[%5.2r]", {std::numeric_limits<long double>::quiet_NaN()}), "[]");
}

TEST(FormatText, DatesTimesAndDurations) {
    ExpectAll({
        {"%j", {631201500}, "12/31/2004 13:45:00"},
        {"%d", {7305}, "12/31/2004"},
        {"%j", {631238400}, "01/01/2005 00:00:00"},
        {"%j", {0}, "12/31/1984 00:00:00"},
        {"%t", {3723}, "01:02:03"},
        {"%t", {90000}, "25:00:00"},
        {"%t", {360000 + 61}, "100:01:01"},
        {"%t", {-60}, "-00:01:00"},
        {"x%t", {-60}, "x-00:01:00"},
        {"%t", {0}, "00:00:00"},
        {"a%J", {86400}, "a,01/01/1985 00:00:00"},
    });
    ExpectAll(
        {
            {"%j", {631238400}, "12/31/2004 24:00:00"},
            {"%j", {631238401}, "01/01/2005 00:00:01"},
            {"%j", {0}, "12/31/1984 00:00:00"},
        },
        Use24Hour);
}

// Past the end of a 32-bit count (2053) up to the last instant handled.
TEST(FormatText, DateTimesAfter2053) {
    ExpectAll({
        {"%j", {int64_t{2147483648}}, "01/18/2053 03:14:08"},
        {"%j", {int64_t{2371982400}}, "02/29/2060 12:00:00"},
        {"%j", {int64_t{3634243200}}, "03/01/2100 00:00:00"},
        {"%j", {int64_t{252929001599}}, "12/31/9999 23:59:59"},
        {"%d", {2927418}, "12/31/9999"},
    });
    ExpectAll(
        {
            {"%j", {int64_t{3634243200}}, "02/28/2100 24:00:00"},
            {"%j", {int64_t{252897465600}}, "12/31/9998 24:00:00"},
        },
        Use24Hour);
}

TEST(FormatText, AppendKeepsExistingText) {
    std::string text = "Last data: ";
    FormatAppend(text, "%j", {631201500});
    FormatAppend(text, "%P", {"x"});
    EXPECT_EQ(text, "Last data: 12/31/2004 13:45:00,x");
}

TEST(FormatText, RegionalSeparatorsShapeDateAndTimeTexts) {
    SetRegionalSeparators('.', '-', ',');
    const std::string printed = FormatText("%j|%t", {631201500, 3723});
    TimeValue back = 0;
    const bool ok = ScanText("12.31.2004 13-45-00", "%j", {&back});
    SetRegionalSeparators('/', ':', '.');
    EXPECT_EQ(printed, "12.31.2004 13-45-00|01-02-03");
    EXPECT_TRUE(ok);
    EXPECT_EQ(back, 631201500);
    EXPECT_EQ(Regional().dateTimePrint, "%02w/%02w/%04w %02w:%02w:%02w");
}

} // namespace
