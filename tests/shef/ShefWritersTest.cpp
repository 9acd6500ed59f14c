// The SHEF interval codes and line layouts, without a database.

#include "engine/Expdata.h"
#include "shef/ShefExport.h"
#include "support/TimeValue.h"
#include "tests/testkit/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Repeat(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// The lines of an .E message of the values, in the order given to the sink.
std::vector<std::string> ELines(const TShefEHead& head, const std::vector<std::string>& values) {
    std::vector<std::string> lines;
    TShefELines message(head, [&lines](const std::string& line) { lines.push_back(line); });
    for (const std::string& value : values)
        message.Add(value);
    message.End();
    return lines;
}

class ShefWriters : public ::testing::Test {};

struct TIntervalCase {
    int32_t seconds;
    TShefInterval expected;
};

TEST_F(ShefWriters, IntervalCodes) {
    const TIntervalCase cases[] = {
        {3600, {"H", 1}}, {7200, {"H", 2}}, {86400, {"H", 24}},  {90000, {"H", 25}},
        {60, {"N", 1}},   {900, {"N", 15}}, {5400, {"N", 90}},   {86460, {"N", 1441}},
        {1, {"S", 1}},    {45, {"S", 45}},  {3630, {"S", 3630}}, {0, {"", 0}},
    };
    for (const TIntervalCase& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(TShefExport::ShefIntervalCode(c.seconds), c.expected);
    }
}

struct TELinesCase {
    const char* name;
    TShefEHead head;
    std::vector<std::string> values;
    std::vector<std::string> expected;
};

std::vector<std::string> Ms(size_t count) {
    return std::vector<std::string>(count, "M");
}

std::vector<std::string> Joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// With the station ABCD1, 2004-12-31 13:00, Z, DUE, HG and hourly data the
// part in front of the values, ".E ABCD1 041231 Z DH1300/DUE/HG/DIH1", is 36
// characters long: 1000 characters leave room for 482 values "/M".
TEST_F(ShefWriters, ELines) {
    const TShefEHead hourly{"ABCD1", EncodeTimeValue(2004, 12, 31, 13, 0, 0), "Z", "DUE", "HG",
                            {"H", 1}};
    const TShefEHead midnight{"ABCD1", EncodeTimeValue(2004, 12, 31, 0, 0, 0), "Z", "DUE", "HG",
                              {"H", 1}};
    const TShefEHead quarter{
        "PINE", EncodeTimeValue(2000, 2, 29, 9, 45, 0), "PST", "DUS", "STAGE", {"N", 15}};
    const std::string head = ".E ABCD1 041231 Z DH1300/DUE/HG/DIH1";
    const TELinesCase cases[] = {
        {"OneLine",
         hourly,
         {"1.23", "M", "1.25"},
         {".E ABCD1 041231 Z DH1300/DUE/HG/DIH1/1.23/M/1.25"}},
        // The calendar's date and time: the 24-hour convention of a group
        // does not reach the head of an .E message.
        {"MidnightUnder24HourConvention",
         midnight,
         {"1.50"},
         {".E ABCD1 041231 Z DH0000/DUE/HG/DIH1/1.50"}},
        {"TwoDigitYearAndMinutes",
         quarter,
         {"2.3", "M"},
         {".E PINE 000229 PST DH0945/DUS/STAGE/DIN15/2.3/M"}},
        // 36 + 482 * 2 = 1000 characters: still one line.
        {"ExactlyAtTheLimit", hourly, Ms(482), {head + Repeat("/M", 482)}},
        {"OneValueOver", hourly, Ms(483), {head + Repeat("/M", 482), ".E1 /M"}},
        // 36 + 480 * 2 = 996; "/1.25" would make 1001, so it begins ".E1".
        {"ValueNotSplit",
         hourly,
         Joined(Ms(480), {"1.25", "M"}),
         {head + Repeat("/M", 480), ".E1 /1.25/M"}},
        // 482 values on the first line, (1000 - 4) / 2 = 498 on ".E1", one on ".E2".
        {"TwoContinuationLines",
         hourly,
         Ms(981),
         {head + Repeat("/M", 482), ".E1 " + Repeat("/M", 498), ".E2 /M"}},
    };
    for (const TELinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = ELines(c.head, c.values);
        EXPECT_EQ(lines, c.expected);
        for (const std::string& line : lines)
            EXPECT_LE(line.size(), ShefLineLimit);
    }
}

struct TALineCase {
    const char* name;
    TimeValue t;
    bool use24Hour;
    std::string station;
    std::string elements;
    std::string units;
    std::string timeZone;
    std::string expected;
};

TEST_F(ShefWriters, ALines) {
    const TALineCase cases[] = {
        {"Aligned", EncodeTimeValue(2004, 12, 31, 13, 0, 0), false, "abcd1", "/HG 1.23/PC 0.50",
         "DUE", "Z", ".A ABCD1 20041231 Z DH1300/DUE/HG 1.23/PC 0.50"},
        {"Sequential", EncodeTimeValue(2004, 12, 31, 13, 0, 0), false, "ABCD1", "/HG  1.23", "DUE",
         "Z", ".A ABCD1 20041231 Z DH1300/DUE/HG  1.23"},
        {"MidnightUnder24HourConvention", EncodeTimeValue(2005, 1, 1, 0, 0, 0), true, "ABCD1",
         "/HG 1.23", "DUE", "Z", ".A ABCD1 20041231 Z DH2400/DUE/HG 1.23"},
        {"MidnightWithout24HourConvention", EncodeTimeValue(2005, 1, 1, 0, 0, 0), false, "ABCD1",
         "/HG 1.23", "DUE", "Z", ".A ABCD1 20050101 Z DH0000/DUE/HG 1.23"},
        {"MetricAndOwnZone", EncodeTimeValue(2005, 3, 7, 9, 5, 0), false, "Pine", "/Stage 2.3",
         "DUS", "Pst", ".A PINE 20050307 Pst DH0905/DUS/Stage 2.3"},
        {"EmptyValue", EncodeTimeValue(2005, 3, 7, 9, 5, 0), false, "ABCD1", "/HG /PC 0.75", "DUE",
         "Z", ".A ABCD1 20050307 Z DH0905/DUE/HG /PC 0.75"},
    };
    const TempFolder folder;
    for (const TALineCase& c : cases) {
        SCOPED_TRACE(c.name);
        TExpdata engine;
        TIniRecord group;
        group.Use24Hour = c.use24Hour;
        engine.GroupStore().PutGroup(group, 0);
        TShefExport shef(engine);
        TExportRun run(engine.GroupStore(), 0, engine.Queries(), engine.Report(), engine.Options());
        const std::string file = folder.File(std::string(c.name) + ".shef");
        ASSERT_TRUE(run.OpenOutputFile(file, false));
        shef.WriteShefALine(run, c.station, c.t, c.elements, c.units, c.timeZone);
        run.CommitOutput();
        EXPECT_EQ(ReadBytes(file), c.expected + "\r\n");
    }
}

TEST_F(ShefWriters, ALineIntoNoOpenFileIsAnError) {
    TExpdata engine;
    TShefExport shef(engine);
    TExportRun run(engine.GroupStore(), 0, engine.Queries(), engine.Report(), engine.Options());
    EXPECT_ANY_THROW(shef.WriteShefALine(run, "ABCD1", EncodeTimeValue(2004, 12, 31, 13, 0, 0),
                                         "/HG 1", "DUE", "Z"));
}

} // namespace
