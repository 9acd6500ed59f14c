#include "editor/FieldRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

TEST(FieldRules, StartAndStopTexts) {
    struct Case {
        const char* text;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"Last 6 hours", true},
        {"yesterday", true},
        {"  NOW  ", true},
        {"Now + 01:00:00", true},
        {"next month", true},
        {"12/31/2004 13:45:00", true},
        {"1/2/1900 0:00:00", true},
        {"01/01/1900 00:00:00", true},
        {"13/01/2024 00:00:00", false},
        {"12/31/1899 23:00:00", false},
        {"02/30/2024 00:00:00", false},
        {"12/31/2004", false},
        {"12/31/04 13:45:00", false},
        {"12/31/2004 13:45:00x", false},
        {"Last 4 hours", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsStartStopText(c.text), c.accepted) << "text \"" << c.text << "\"";
}

TEST(FieldRules, OutputFileExtensionsByFormat) {
    struct Case {
        const char* text;
        const char* format;
        std::optional<std::string> stored;
    };
    const std::vector<Case> cases = {
        {"/data/out", "ASCII", "/data/out.txt"},
        {"/data/out", "MIKE11", "/data/out.txt"},
        {"/data/out", "SHEF", "/data/out.shf"},
        {"/data/out", "EXCEL", "/data/out.xls"},
        {"/data/out.csv", "EXCEL", "/data/out.xls"},
        {"/data/out.csv", "ASCII", "/data/out.csv"},
        {"/data/out.csv", "SHEF", "/data/out.csv"},
        {"/data/out.csv", "MIKE11", "/data/out.csv"},
        {"/data/out.2024.csv", "EXCEL", "/data/out.2024.xls"},
        {"/data.d/out", "ASCII", "/data.d/out.txt"},
        {"/data.d/out", "EXCEL", "/data.d/out.xls"},
        {"out", "SHEF", "out.shf"},
        {"/data/", "ASCII", std::nullopt},
        {"/data/", "EXCEL", std::nullopt},
        {"", "ASCII", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputFileForFormat(c.text, c.format), c.stored)
            << "\"" << c.text << "\" as " << c.format;
}

TEST(FieldRules, FormatChoiceByFirstLetter) {
    struct Case {
        const char* format;
        const char* choice;
    };
    const std::vector<Case> cases = {{"ASCII", "ASCII"}, {"excel", "EXCEL"}, {"Mike11", "MIKE11"},
                                     {"shef", "SHEF"},   {"", "ASCII"},      {"CSV", "ASCII"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatChoiceOf(c.format), c.choice) << "format \"" << c.format << "\"";
}

TEST(FieldRules, SmallestFreeGroupName) {
    struct Case {
        std::vector<std::string> names;
        std::optional<std::string> free;
    };
    std::vector<std::string> all;
    for (int n = 1; n <= 99; ++n)
        all.push_back(std::to_string(n));
    std::vector<std::string> allBut57 = all;
    allBut57.erase(allBut57.begin() + 56);
    const std::vector<Case> cases = {
        {{"1", "2", "4"}, "3"}, {{}, "1"},           {{"2", "Stage"}, "1"},
        {allBut57, "57"},       {all, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FreeGroupName(c.names), c.free) << "names " << JoinNames(c.names);
}

TEST(FieldRules, Durations) {
    EXPECT_EQ(DurationText(93600), "26:00:00");
    EXPECT_EQ(DurationSeconds("26:00:00"), 93600);
    EXPECT_EQ(DurationSeconds("00:15:00"), 900);
}

} // namespace
