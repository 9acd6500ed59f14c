#include "app/cli/GroupListing.h"
#include "settings/PollGroupTable.h"
#include "support/TimeValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TIniRecord Group(const std::string& format, bool enable, uint8_t type, int32_t baseTime) {
    TIniRecord group;
    group.Format = format;
    group.Enable = enable;
    group.TypeInterval = type;
    group.BaseTime = baseTime;
    group.Start = "Yesterday";
    group.Stop = "Now";
    group.OutputFile = "/out/" + format + ".txt";
    return group;
}

TEST(GroupRows, OneRowPerGroupWithTheReasonItNeverRuns) {
    TPollGroupTable table;
    table.Names = {"Levels", "Odd", "Csv"};
    table.Records = {Group("ASCII", true, 0, 900), Group("SHEF", true, 9, 0),
                     Group("CSV", false, 3, 0)};
    const TimeValue now = EncodeTimeValue(2004, 1, 5, 10, 14, 59);
    const std::vector<std::vector<std::string>> rows = GroupRows(table, now);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"GROUP", "FORMAT", "ENABLED", "SCHEDULE", "NEXT EXPORT",
                                        "START", "STOP", "OUTPUT FILE", "NOTE"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"Levels", "ASCII", "YES", "hourly at +00:15:00",
                                                 "01/05/2004 10:15:00", "Yesterday", "Now",
                                                 "/out/ASCII.txt", ""}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"Odd", "SHEF", "YES", "TypeInterval 9", "never",
                                                 "Yesterday", "Now", "/out/SHEF.txt",
                                                 "never exported: TypeInterval 9 names no export "
                                                 "period"}));
    EXPECT_EQ(rows[3],
              (std::vector<std::string>{"Csv", "CSV", "NO", "daily at +00:00:00",
                                        "01/06/2004 00:00:00", "Yesterday", "Now", "/out/CSV.txt",
                                        "never exported: unknown format \"CSV\""}));
}

TEST(GroupRows, NoteHoldsTheValuesThatDidNotRead) {
    TPollGroupTable table;
    table.Names = {"Levels", "Odd", "Csv"};
    table.Records = {Group("ASCII", true, 0, 900), Group("SHEF", true, 9, 0),
                     Group("ASCII", false, 3, 0)};
    table.Warnings = {
        {"levels", "Enable", "maybe", "neither YES nor NO; NO is used"},
        {"Odd", "RightDigits", "two", "not a whole number; 2 is used"},
        {"", "TotalPollGroups", "x",
         "not a whole number; 3, the number of names in "
         "\"PollGroups\", is used"},
        {"Levels", "BlankNum", "", "not a whole number; 0 is used"},
    };
    const std::vector<std::vector<std::string>> rows =
        GroupRows(table, EncodeTimeValue(2004, 1, 5, 10, 14, 59));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].back(), "\"Enable\" is \"maybe\", neither YES nor NO; NO is used; "
                              "\"BlankNum\" is \"\", not a whole number; 0 is used");
    EXPECT_EQ(rows[2].back(), "never exported: TypeInterval 9 names no export period; "
                              "\"RightDigits\" is \"two\", not a whole number; 2 is used");
    EXPECT_EQ(rows[3].back(), "");
}

TEST(AlignColumns, PadsEveryColumnButTheLast) {
    EXPECT_EQ(AlignColumns({{"A", "BB", "C"}, {"AAA", "B", ""}, {"x"}}), "A    BB  C\nAAA  B\nx\n");
}

} // namespace
