#include "support/Format.h"
#include "support/TimeText.h"
#include "support/TimeValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(ScanText, DurationsAndDateTimes) {
    struct Case {
        const char* text;
        const char* pattern;
        int32_t expected;
        bool ok;
    };
    const Case cases[] = {
        {"12:30:15", "%t", 45015, true},
        {"-00:30:00", "%t", -1800, true},
        {"+01:00:00", "%t", 3600, true},
        {"25:00:00", "%t", 90000, true},
        {"12/31/2004 13:45:00", "%j", 631201500, true},
        {"01/01/2005 00:00:00", "%j", 631238400, true},
        {"12/31/2004 24:00:00", "%j", 631238400, true},
        {"12/31/2004", "%j", 631152000, false},
        {"ab:cd:ef", "%t", 0, false},
    };
    for (const Case& c : cases) {
        int32_t value = -1;
        EXPECT_EQ(ScanText(c.text, c.pattern, {&value}), c.ok) << c.text;
        EXPECT_EQ(value, c.expected) << c.text;
    }
    uint16_t day = 0;
    EXPECT_TRUE(ScanText("12/31/2004", "%d", {&day}));
    EXPECT_EQ(day, 7305);
}

TEST(ScanText, WhatFormatWritesReadsBack) {
    for (bool use24 : {false, true}) {
        for (TimeValue t : {631238400, 631201500, 86400, 631238399}) {
            TimeValue back = 0;
            EXPECT_TRUE(ScanText(FormatText("%j", {t}, use24), "%j", {&back}));
            EXPECT_EQ(back, t) << t << (use24 ? " 24h" : "");
        }
    }
    for (int32_t seconds : {0, 59, 3723, 90000, -60, -3723}) {
        int32_t back = 12345;
        EXPECT_TRUE(ScanText(FormatText("%t", {seconds}), "%t", {&back}));
        EXPECT_EQ(back, seconds);
    }
}

// "%j" texts from 2053 on read back into the time values they were written
// from, under either convention, and so do they as time texts.
TEST(ScanText, DateTimesAfter2053ReadBack) {
    for (bool use24 : {false, true}) {
        for (int64_t t : {int64_t{2147483647}, int64_t{2147483648}, int64_t{3634243200},
                          int64_t{5662310400}, int64_t{252897465600}, int64_t{252929001599}}) {
            const std::string text = FormatText("%j", {t}, use24);
            TimeValue back = 0;
            EXPECT_TRUE(ScanText(text, "%j", {&back})) << text;
            EXPECT_EQ(back, t) << text << (use24 ? " 24h" : "");
            EXPECT_EQ(ParseTimeText(text, 0, use24), t) << text << (use24 ? " 24h" : "");
        }
    }
    struct Case {
        const char* text;
        int64_t expected;
    };
    const Case cases[] = {
        {"01/18/2053 03:14:08", 2147483648},
        {"02/28/2100 24:00:00", 3634243200},
        {"03/01/2100 00:00:00", 3634243200},
        {"12/31/9999 23:59:59", 252929001599},
    };
    for (const Case& c : cases) {
        TimeValue t = 0;
        EXPECT_TRUE(ScanText(c.text, "%j", {&t})) << c.text;
        EXPECT_EQ(t, c.expected) << c.text;
    }
}

TEST(ScanText, TextsAndTerminators) {
    std::string a, b;
    EXPECT_TRUE(ScanText("PUMP.LEVEL", "%s.%p", {&a, &b}));
    EXPECT_EQ(a, "PUMP");
    EXPECT_EQ(b, "LEVEL");

    std::string quoted, rest;
    EXPECT_TRUE(ScanText("\"a,b\";tail", "%\";%p", {&quoted, &rest}));
    EXPECT_EQ(quoted, "a,b");
    EXPECT_EQ(rest, "tail");
    EXPECT_TRUE(ScanText("'x\"y' junk;z", "%\";%p", {&quoted, &rest}));
    EXPECT_EQ(quoted, "x\"y");
    EXPECT_EQ(rest, "z");
    EXPECT_TRUE(ScanText("bare;z", "%\";%p", {&quoted, &rest}));
    EXPECT_EQ(quoted, "bare");
    EXPECT_EQ(rest, "z");

    std::string v;
    EXPECT_TRUE(ScanText("'a,b',c", "%v'", {&v}));
    EXPECT_EQ(v, "'a,b'");

    std::string line;
    EXPECT_TRUE(ScanText("first\r\nsecond", "%p", {&line}));
    EXPECT_EQ(line, "first");

    std::string wide;
    int position = 1;
    EXPECT_TRUE(ScanTextAt("abcdef", position, "%3p", {&wide}));
    EXPECT_EQ(wide, "abc");
    EXPECT_EQ(position, 4);

    std::string tail;
    EXPECT_TRUE(ScanText("key=value", "%s", {&tail}));
    EXPECT_EQ(tail, "key=value");
}

TEST(ScanText, WalkingACommaList) {
    const std::string list = "3,17,5";
    int position = 0;
    std::vector<std::string> items;
    while (position <= static_cast<int>(list.size())) {
        std::string item;
        ScanTextAt(list, position, "%P", {&item});
        items.push_back(item);
    }
    EXPECT_EQ(items, (std::vector<std::string>{"3", "17", "5"}));
    EXPECT_EQ(position, 7);
}

TEST(ScanText, Numbers) {
    int32_t i = 0;
    EXPECT_TRUE(ScanText("-42", "%i", {&i}));
    EXPECT_EQ(i, -42);
    EXPECT_FALSE(ScanText("abc", "%i", {&i}));
    EXPECT_TRUE(ScanText("abc", "%[%i%]", {&i}));
    EXPECT_FALSE(ScanText("", "%i", {&i}));
    EXPECT_FALSE(ScanText("2147483648", "%i", {&i}));
    EXPECT_TRUE(ScanText("-2147483648", "%i", {&i}));
    EXPECT_EQ(i, -2147483647 - 1);

    uint16_t w = 1;
    EXPECT_FALSE(ScanText("70000", "%w", {&w}));
    EXPECT_TRUE(ScanText("65535", "%w", {&w}));
    EXPECT_EQ(w, 65535);
    EXPECT_FALSE(ScanText("-1", "%w", {&w}));

    int32_t m = 0;
    EXPECT_TRUE(ScanText("1.234", "%m", {&m}));
    EXPECT_EQ(m, 1234);
    EXPECT_TRUE(ScanText("-0.5", "%m", {&m}));
    EXPECT_EQ(m, -500);
    EXPECT_FALSE(ScanText("x", "%m", {&m}));

    float r = 0;
    double x = 0;
    EXPECT_TRUE(ScanText("2.5e2|-1.25", "%r|%x", {&r, &x}));
    EXPECT_FLOAT_EQ(r, 250.0f);
    EXPECT_DOUBLE_EQ(x, -1.25);
    EXPECT_FALSE(ScanText("1e", "%x", {&x}));

    float e = 0;
    EXPECT_TRUE(ScanText("3.5,rest", "%e", {&e}));
    EXPECT_FLOAT_EQ(e, 3.5f);
    EXPECT_FALSE(ScanText("3.5x,rest", "%e", {&e}));
    uint32_t bits = 0;
    std::memcpy(&bits, &e, sizeof bits);
    EXPECT_EQ(bits, 0xFFFFFFFFu);
}

// A 64-bit variable takes integers of 64 bits; a 32-bit one still those of 32.
TEST(ScanText, NumbersOf64Bits) {
    struct Case {
        const char* text;
        const char* pattern;
        int64_t expected;
        bool ok;
    };
    const Case cases[] = {
        {"9223372036854775807", "%i", std::numeric_limits<int64_t>::max(), true},
        {"-9223372036854775808", "%i", std::numeric_limits<int64_t>::min(), true},
        {"9223372036854775808", "%i", 0, false},
        {"-9223372036854775809", "%l", 0, false},
        {"99999999999999999999", "%i", 0, false},
        {"+4294967296", "%l", 4294967296, true},
        {"12/31/9999 23:59:59", "%j", 252929001599, true},
        {"01/18/2053 03:14:08", "%j", 2147483648, true},
    };
    for (const Case& c : cases) {
        int64_t value = -1;
        EXPECT_EQ(ScanText(c.text, c.pattern, {&value}), c.ok) << c.text;
        EXPECT_EQ(value, c.expected) << c.text;
    }
    int32_t narrow = 0;
    EXPECT_FALSE(ScanText("4294967296", "%i", {&narrow}));
    EXPECT_EQ(narrow, 0);
    // The Q placeholder takes its base from a 64-bit variable: 03/01/2100 14:00:00.
    int64_t t = 3634243200 + 14 * 3600;
    EXPECT_TRUE(ScanText("YESTERDAY", "%q", {&t}));
    EXPECT_EQ(t, 3634243200 - 86400);
}

TEST(ScanText, Booleans) {
    struct Case {
        const char* text;
        bool value;
        bool ok;
        int position;
    };
    const Case cases[] = {
        {"yes", true, true, 4},  {"Off", false, true, 4}, {"maybe", false, false, 1},
        {"NO", false, true, 3},  {"n", false, true, 2},   {"TRUE", true, true, 5},
        {"1", true, true, 2},    {"bad", false, true, 4}, {"ON", true, true, 3},
        {"Okay", true, true, 3},
    };
    for (const Case& c : cases) {
        bool value = !c.value;
        int position = 1;
        EXPECT_EQ(ScanTextAt(c.text, position, "%b", {&value}), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(position, c.position) << c.text;
    }
}

TEST(ScanText, LiteralsSkipsAndLineEnds) {
    int32_t a = 0, b = 0;
    EXPECT_TRUE(ScanText("X=1;y=2", "x=%i;Y=%i", {&a, &b}));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_FALSE(ScanText("X:1", "x=%i", {&a}));
    EXPECT_EQ(a, 1);

    int position = 1;
    EXPECT_TRUE(ScanTextAt("  \t\x01value", position, "%_", {}));
    EXPECT_EQ(position, 5);

    std::string after;
    EXPECT_TRUE(ScanText("skip this#keep", "%?#%p", {&after}));
    EXPECT_EQ(after, "keep");
    EXPECT_FALSE(ScanText("no mark", "%?#", {}));
    EXPECT_FALSE(ScanText("abc#", "%3?#", {}));

    position = 1;
    EXPECT_TRUE(ScanTextAt("\r\nx", position, "%n", {}));
    EXPECT_EQ(position, 3);
    EXPECT_FALSE(ScanText("\nx", "%n", {}));

    char c = 'z';
    EXPECT_TRUE(ScanText("", "%c", {&c}));
    EXPECT_EQ(c, '\0');
    EXPECT_FALSE(ScanText("a", "%k", {}));
    EXPECT_TRUE(ScanText("50%", "50%%", {}));
}

TEST(ScanText, CommaModeSkipsTheRestOfTheField) {
    int32_t a = 0, b = 0;
    int position = 1;
    EXPECT_TRUE(ScanTextAt("12abc,34", position, "%[%I%]%i", {&a, &b}));
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 34);
    EXPECT_EQ(position, 9);
}

TEST(ScanText, RelativeTimeTakesTheTargetAsBase) {
    TimeValue t = EncodeTimeValue(2004, 12, 29, 14, 37, 12);
    EXPECT_TRUE(ScanText("YESTERDAY,rest", "%q", {&t}));
    EXPECT_EQ(t, EncodeTimeValue(2004, 12, 28, 0, 0, 0));
}

} // namespace
