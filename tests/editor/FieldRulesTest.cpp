#include "editor/FieldRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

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
