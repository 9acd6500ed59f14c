#include "support/TextOps.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(TextOps, PosFrom) {
    EXPECT_EQ(PosFrom(3, "a,b,c", ','), 4);
    EXPECT_EQ(PosFrom(1, "a,b,c", ','), 2);
    EXPECT_EQ(PosFrom(0, "a,b,c", ','), 2);
    EXPECT_EQ(PosFrom(5, "a,b,c", ','), 0);
    EXPECT_EQ(PosFrom(9, "a,b,c", ','), 0);
    EXPECT_EQ(PosFrom(1, "", ','), 0);
    EXPECT_EQ(PosFrom(1, "A", 'a'), 0);
}

TEST(TextOps, TrimAndReplace) {
    struct Case {
        std::string text;
        char c;
        std::string expected;
    };
    for (Case c : {Case{"12  ", ' ', "12"}, Case{"   ", ' ', ""}, Case{"a,b,,", ',', "a,b"},
                   Case{"", ' ', ""}, Case{" a b", ' ', " a b"}}) {
        TrimRightChar(c.text, c.c);
        EXPECT_EQ(c.text, c.expected);
    }
    std::string text = "a b c";
    ReplaceChar(text, ' ', '_');
    EXPECT_EQ(text, "a_b_c");
}

TEST(TextOps, FileNames) {
    struct Case {
        std::string name;
        std::string directory;
        std::string extension;
        std::string expected;
    };
    const Case cases[] = {
        {"data.txt", "/out", "", "/out/data.txt"},
        {"data.txt", "/out/", "", "/out/data.txt"},
        {"sub/data.txt", "/out", "", "sub/data.txt"},
        {"data.txt", "", "", "data.txt"},
        {"report", "", ".csv", "report.csv"},
        {"report.txt", "", ".csv", "report.txt"},
        {"report", "/out.d", ".csv", "/out.d/report"},
        {"report", "/out", ".csv", "/out/report.csv"},
        {"report", "/out", "", "/out/report"},
    };
    for (const Case& c : cases) {
        std::string name = c.name;
        QualifyFileName(name, c.directory, c.extension);
        EXPECT_EQ(name, c.expected) << c.name << " in " << c.directory;
    }
}

TEST(TextOps, JoinSplitComma) {
    EXPECT_EQ(JoinNonEmpty("", ",", "x"), "x");
    EXPECT_EQ(JoinNonEmpty("a", ",", "x"), "a,x");
    EXPECT_EQ(JoinNonEmpty("a", ",", ""), "a,");

    std::string text = "a b c";
    std::string head;
    SplitFirst(' ', text, head);
    EXPECT_EQ(head, "a");
    EXPECT_EQ(text, "b c");
    text = "abc";
    SplitFirst(' ', text, head);
    EXPECT_EQ(head, "abc");
    EXPECT_EQ(text, "abc");
    text = ",x";
    SplitFirst(',', text, head);
    EXPECT_EQ(head, "");
    EXPECT_EQ(text, "x");

    EXPECT_EQ(CommaIfNotEmpty("a"), ",");
    EXPECT_EQ(CommaIfNotEmpty(""), "");
}

TEST(TextOps, WholeNumbers) {
    struct Case {
        std::string text;
        std::optional<int32_t> value;
    };
    const std::vector<Case> cases = {
        {"0", 0},
        {"42", 42},
        {"-17", -17},
        {"+8", 8},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-3", std::nullopt},
        {"12abc", std::nullopt},
        {"1.5", std::nullopt},
        {"01:00:00", std::nullopt},
        {" 7", std::nullopt},
    };
    for (const Case& c : cases) {
        int32_t value = 99;
        bool ok = ParseWholeNumber(c.text, value);
        EXPECT_EQ(ok, c.value.has_value()) << c.text;
        EXPECT_EQ(value, c.value.value_or(99)) << c.text;
    }
}

TEST(TextOps, ParseDouble) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"2.34", 2.34},
        {"-2.34", -2.34},
        {"0", 0.0},
        {"-0", -0.0},
        {"-0.000", -0.0},
        {"007.50", 7.5},
        {"0.1", 0.1},
        {"9007199254740992", 9007199254740992.0},
        {"9007199254740993", 9007199254740992.0},
        {"12345678901234567890", 12345678901234567890.0},
        {"0.000000000000000001", 1e-18},
        {"0.0000000000000000001", 1e-19},
        {"0.0000000000000000000001", 1e-22},
        {"00000000000000000000001.5", 1.5},
        {"1e5", 1e5},
        {"1.5E-3", 0.0015},
        {".5", 0.5},
        {"-.5", -0.5},
        {"5.", 5.0},
        {"inf", inf},
        {"-infinity", -inf},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.2.3", std::nullopt},
        {"12abc", std::nullopt},
        {"0x10", std::nullopt},
        {"1e400", std::nullopt},
        {"1e-400", std::nullopt},
    };
    for (const Case& c : cases) {
        double value = 99;
        const bool ok = ParseDouble(c.text, value);
        EXPECT_EQ(ok, c.value.has_value()) << c.text;
        EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(c.value.value_or(99)))
            << c.text;
    }
    double value = 0;
    ASSERT_TRUE(ParseDouble("nan", value));
    EXPECT_TRUE(std::isnan(value));
}

// Short decimals, long ones, exponents and stray characters read exactly as
// std::from_chars reads them, to the bit.
TEST(TextOps, ParseDoubleAgreesWithFromChars) {
    std::mt19937_64 random(20240101);
    const std::string characters = "0123456789.-eE+ x";
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        if (random() % 2 == 0)
            text.push_back('-');
        for (int k = static_cast<int>(random() % 21); k > 0; --k)
            text.push_back(static_cast<char>('0' + random() % 10));
        if (random() % 4 != 0) {
            text.push_back('.');
            for (int k = static_cast<int>(random() % 26); k > 0; --k)
                text.push_back(static_cast<char>('0' + random() % 10));
        }
        if (random() % 8 == 0) {
            text.push_back('e');
            text += std::to_string(static_cast<int>(random() % 700) - 350);
        }
        if (random() % 8 == 0 && !text.empty())
            text[random() % text.size()] = characters[random() % characters.size()];
        double expected = 99;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
        const bool expectedOk = error == std::errc() && end == text.data() + text.size();
        double value = 99;
        ASSERT_EQ(ParseDouble(text, value), expectedOk) << text;
        if (expectedOk) {
            ASSERT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(expected)) << text;
        }
    }
}

TEST(TextOps, LetterCase) {
    EXPECT_EQ(AsciiUpper("Pollgroup:abc-1"), "POLLGROUP:ABC-1");
    EXPECT_EQ(AsciiLower("PollGroup:ABC"), "pollgroup:abc");
    EXPECT_TRUE(SameText("nv_data1", "NV_DATA1"));
    EXPECT_FALSE(SameText("NV_DATA1", "NV_DATA"));
    EXPECT_FALSE(SameText("\xe4", "\xc4"));
}

} // namespace
