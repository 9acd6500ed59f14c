/*
 * Checks ReadFilterFile, which splits a file's bytes into lines. The cases hold that CR LF, a lone
 * LF and a lone CR each end a line, that empty lines stay, that text after the last break is still
 * a line, and that an empty file gives no lines. An empty name gives no lines and no error. A
 * missing file or a folder gives InvalidFilterFileText with no lines.
 */
#include "editor/FilterFile.h"
#include "tests/testkit/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TLines = std::vector<std::string>;

TEST(FilterFile, MessageForANameOfNoFile) {
    EXPECT_STREQ(InvalidFilterFileText,
                 "Invalid Filter file or file does not exist.  Please try again.");
}

TEST(FilterFile, LinesAsTheFileHoldsThem) {
    struct Case {
        const char* name;
        std::string content;
        TLines lines;
    };
    const Case cases[] = {
        {"one line with CR LF", "NV_SITES.BASIN = 'North'\r\n", {"NV_SITES.BASIN = 'North'"}},
        {"LF and no final break", "a = 1\nAND b = 2", {"a = 1", "AND b = 2"}},
        {"empty lines kept", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"lone CR", "a\rb\n", {"a", "b"}},
        {"empty file", "", {}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const std::string file = folder.File("filter.flt");
        WriteBytes(file, c.content);
        const TFilterFile filter = ReadFilterFile(file);
        // The case name follows each failed check, so the output says which content was read
        // wrongly.
        EXPECT_EQ(filter.Lines, c.lines) << c.name;
        EXPECT_EQ(filter.Error, "") << c.name;
    }
}

TEST(FilterFile, AnEmptyNameGivesNoLines) {
    const TFilterFile filter = ReadFilterFile("");
    EXPECT_TRUE(filter.Lines.empty());
    EXPECT_EQ(filter.Error, "");
}

TEST(FilterFile, NamesOfNoExistingFile) {
    TempFolder folder;
    // A folder's own path is treated like a missing file and gets the same error.
    for (const std::string& name : {folder.File("missing.flt"), folder.Path()}) {
        const TFilterFile filter = ReadFilterFile(name);
        EXPECT_EQ(filter.Error, InvalidFilterFileText) << name;
        EXPECT_TRUE(filter.Lines.empty()) << name;
    }
}

} // namespace
