#include "support/TimeText.h"
#include "support/Format.h"
#include "support/UserMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// 2004-12-29 14:37:12, a Wednesday.
const TimeValue Wednesday = EncodeTimeValue(2004, 12, 29, 14, 37, 12);
const TimeValue Sunday = EncodeTimeValue(2004, 12, 26, 10, 0, 0);

struct Case {
    const char* text;
    TimeValue base;
    const char* expected;
};

// Under the 24-hour convention of a group with Use 24 Hour.
constexpr bool Use24Hour = true;

void ExpectAll(const std::vector<Case>& cases, bool use24Hour = false) {
    for (const Case& c : cases)
        EXPECT_EQ(FormatText("%j", {ParseTimeText(c.text, c.base, use24Hour)}, use24Hour),
                  c.expected)
            << '"' << c.text << '"';
}

TEST(TimeTextTest, KeywordsFromAWednesday) {
    ExpectAll({
        {"NOW", Wednesday, "12/29/2004 14:37:12"},
        {"now ", Wednesday, "12/29/2004 14:37:12"},
        {"  Now", Wednesday, "12/29/2004 14:37:12"},
        {"THIS HOUR", Wednesday, "12/29/2004 14:00:00"},
        {"NEXT HOUR", Wednesday, "12/29/2004 15:00:00"},
        {"LAST HOUR", Wednesday, "12/29/2004 13:00:00"},
        {"LAST 2 HOURS", Wednesday, "12/29/2004 12:00:00"},
        {"LAST 3 HOURS", Wednesday, "12/29/2004 11:00:00"},
        {"LAST 6 HOURS", Wednesday, "12/29/2004 08:00:00"},
        {"LAST 12 HOURS", Wednesday, "12/29/2004 02:00:00"},
        {"no such word", Wednesday, "12/29/2004 14:00:00"},
        {"TODAY", Wednesday, "12/29/2004 00:00:00"},
        {"TOMORROW", Wednesday, "12/30/2004 00:00:00"},
        {"YESTERDAY", Wednesday, "12/28/2004 00:00:00"},
        {"LAST 2 DAYS", Wednesday, "12/27/2004 00:00:00"},
        {"LAST 3 DAYS", Wednesday, "12/26/2004 00:00:00"},
        {"LAST 5 DAYS", Wednesday, "12/24/2004 00:00:00"},
        {"THIS WEEK", Wednesday, "12/26/2004 00:00:00"},
        {"LAST WEEK", Wednesday, "12/19/2004 00:00:00"},
        {"NEXT WEEK", Wednesday, "01/02/2005 00:00:00"},
        {"THIS MONTH", Wednesday, "12/01/2004 00:00:00"},
        {"LAST MONTH", Wednesday, "11/01/2004 00:00:00"},
        {"NEXT MONTH", Wednesday, "01/01/2005 00:00:00"},
        {"THIS YEAR", Wednesday, "01/01/2004 00:00:00"},
        {"LAST YEAR", Wednesday, "01/01/2003 00:00:00"},
        {"NEXT YEAR", Wednesday, "01/01/2005 00:00:00"},
        {"THIS WEEK", Sunday, "12/19/2004 00:00:00"},
        {"NEXT WEEK", Sunday, "12/26/2004 00:00:00"},
        {"LAST WEEK", Sunday, "12/12/2004 00:00:00"},
    });
}

TEST(TimeTextTest, SignedOffsetsApplyAfterTheKeyword) {
    ExpectAll({
        {"TODAY +06:00", Wednesday, "12/29/2004 06:00:00"},
        {"TODAY+06:00", Wednesday, "12/29/2004 06:00:00"},
        {"TODAY -1/0/0", Wednesday, "11/29/2004 00:00:00"},
        {"YESTERDAY -1:00:00", Wednesday, "12/27/2004 23:00:00"},
        {"YESTERDAY +6", Wednesday, "12/28/2004 06:00:00"},
        {"TODAY +0/1/0 12:30:15", Wednesday, "12/30/2004 12:30:15"},
        {"THIS YEAR +0/0/1", Wednesday, "01/01/2005 00:00:00"},
        {"NOW -00:00:12", Wednesday, "12/29/2004 14:37:00"},
        {"TODAY +x", Wednesday, "12/29/2004 00:00:00"},
    });
}

TEST(TimeTextTest, AbsoluteTextsIgnoreTheBase) {
    for (TimeValue base : {Wednesday, Sunday}) {
        EXPECT_EQ(ParseTimeText("12/31/2004 13:45:00", base), 631201500);
        EXPECT_EQ(ParseTimeText("12/31/2004", base), 631152000);
        EXPECT_EQ(ParseTimeText("13:45", base), 49500);
        EXPECT_EQ(ParseTimeText("12/31/04 13:45:00", base), 49500);
        EXPECT_EQ(ParseTimeText("12/31/2004 13:45:00 +1:00:00", base), 631205100);
        EXPECT_EQ(ParseTimeText("12/31/2004 13:45:00 ", base), 631201500);
        EXPECT_EQ(ParseTimeText("12/$1F/2004 0x0D:45:00", base), 631201500);
        EXPECT_EQ(ParseTimeText("$C/31/2004", base), ParseTimeText("NOW", base) / 3600 * 3600);
        EXPECT_EQ(ParseTimeText("12/31/2004 13:45x:00", base), 631152000 + 13 * 3600);
    }
}

TEST(TimeTextTest, ZeroBaseMeansNow) {
    const TimeValue before = CurrentTime();
    const TimeValue now = ParseTimeText("NOW", 0);
    const TimeValue after = CurrentTime();
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

TEST(TimeTextTest, The24HourConventionMovesKeywordsOneSecond) {
    ExpectAll(
        {
            {"TODAY", Wednesday, "12/29/2004 00:00:01"},
            {"LAST 6 HOURS", Wednesday, "12/29/2004 08:00:01"},
            {"NOW", Wednesday, "12/29/2004 14:37:12"},
        },
        Use24Hour);
    // A base exactly on midnight decomposes as 24:00:00 of the day before.
    EXPECT_EQ(ParseTimeText("TODAY", EncodeTimeValue(2004, 12, 30, 0, 0, 0), Use24Hour),
              EncodeTimeValue(2004, 12, 29, 0, 0, 1));
}

class MessageCapture {
  public:
    MessageCapture() {
        SetErrorMessageHandler([this](const std::string& text) { messages.push_back(text); });
    }
    ~MessageCapture() { SetErrorMessageHandler(nullptr); }
    std::vector<std::string> messages;
};

TEST(TimeTextTest, TextToDateTime) {
    MessageCapture capture;
    EXPECT_DOUBLE_EQ(TextToDateTime(""), 0.0);
    EXPECT_DOUBLE_EQ(TextToDateTime("12/30/2004 24:00:00"), 31047.0 + 7305);
    EXPECT_DOUBLE_EQ(TextToDateTime("12/31/2004 12:00:00"), 31047.0 + 7305.5);
    EXPECT_TRUE(capture.messages.empty());

    EXPECT_DOUBLE_EQ(TextToDateTime("12/30/2004 24:00:00", Use24Hour), 0.0);
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0], "Invalid argument to time encode");

    EXPECT_DOUBLE_EQ(TextToDateTime("12/31/1984 00:00:00 -1:00:00"), 0.0);
    ASSERT_EQ(capture.messages.size(), 2u);
    EXPECT_EQ(capture.messages[1], "Invalid argument to date encode");

    // After 2053, up to the last instant handled; past it, no date.
    EXPECT_DOUBLE_EQ(TextToDateTime("1/1/2060"), 58441.0);
    EXPECT_DOUBLE_EQ(TextToDateTime("12/31/9999 12:00:00"), 2958465.5);
    EXPECT_EQ(capture.messages.size(), 2u);
    EXPECT_DOUBLE_EQ(TextToDateTime("12/31/9999 23:00:00 +2:00:00"), 0.0);
    ASSERT_EQ(capture.messages.size(), 3u);
    EXPECT_EQ(capture.messages[2], "Invalid argument to date encode");
}

// Offsets carry a time text past 2053, and past the last instant handled.
TEST(TimeTextTest, OffsetsReachPast2053) {
    ExpectAll({
        {"TODAY +0/0/49", Wednesday, "12/29/2053 00:00:00"},
        {"NEXT YEAR +0/0/7994", Wednesday, "01/01/9999 00:00:00"},
        {"12/31/2004 13:45:00 +0/0/7995", Wednesday, "12/31/9999 13:45:00"},
        {"01/01/2060 00:00:00", Wednesday, "01/01/2060 00:00:00"},
        {"NOW +0/0/9000", Wednesday, "12/29/11004 14:37:12"},
        {"YESTERDAY +1000000:00:00", Wednesday, "01/26/2119 16:00:00"},
    });
}

TEST(TimeTextTest, TheRangeHandledInWords) {
    EXPECT_EQ(TimeRangeText(), "01/01/1985 00:00:00 to 12/31/9999 23:59:59");
}

// Start and stop texts -------------------------------------------------------

struct TimeTextCase {
    const char* text;
    bool valid;
};

TEST(TimeTextTest, IsTimeTextTakesKeywordsAndFullDateTimesOnly) {
    const TimeTextCase cases[] = {
        // The 22 keywords, in any letter case, with blanks around them.
        {"NOW", true},
        {"NEXT HOUR", true},
        {"LAST HOUR", true},
        {"LAST 2 HOURS", true},
        {"LAST 3 HOURS", true},
        {"LAST 6 HOURS", true},
        {"LAST 12 HOURS", true},
        {"TODAY", true},
        {"TOMORROW", true},
        {"YESTERDAY", true},
        {"LAST 2 DAYS", true},
        {"LAST 3 DAYS", true},
        {"LAST 5 DAYS", true},
        {"THIS WEEK", true},
        {"LAST WEEK", true},
        {"NEXT WEEK", true},
        {"THIS MONTH", true},
        {"LAST MONTH", true},
        {"NEXT MONTH", true},
        {"THIS YEAR", true},
        {"LAST YEAR", true},
        {"NEXT YEAR", true},
        {"yesterday", true},
        {"  Last 6 Hours  ", true},
        // The editor's keyword for the start of this hour.
        {"THIS HOUR", true},
        {"this hour +1:00:00", true},
        // Keywords with offsets that the field reader reads whole.
        {"TODAY +06:00", true},
        {"TODAY+06:00", true},
        {"YESTERDAY + 6", true},
        {"YESTERDAY +6", true},
        {"TODAY -1/0/0", true},
        {"YESTERDAY -1:00:00", true},
        {"TODAY +0/1/0 12:30:15", true},
        {"TODAY +06:30:00 ", true},
        {"NOW -00:00:12", true},
        // Full date-times in the "%j" layout, optionally with an offset.
        {"12/31/2004 13:45:00", true},
        {"1/2/2005 3:04:05", true},
        {" 12/31/2004 13:45:00 ", true},
        {"12/31/2004 13:45:00 +1:00:00", true},
        {"12/31/2004 13:45:00-1/0/0", true},
        {"12/30/2004 24:00:00", true},
        {"02/29/2004 00:00:00", true},
        {"01/01/1985 00:00:00", true},
        {"12/31/1984 24:00:00", true},
        {"01/18/2053 03:14:07", true},
        {"01/18/2053 03:14:08", true},
        {"1/1/2060 00:00:00", true},
        {"02/29/2060 12:00:00", true},
        {"12/31/9999 23:59:59", true},
        // Refused: what ParseTimeText would read as 1984, as this hour or with
        // fields dropped.
        {"12/", false},
        {"-1/12/2026", false},
        {"LAST 60 DAYS", false},
        {"", false},
        {"   ", false},
        {"+1:00:00", false},
        {"13/01/2026 00:00:00", false},
        {"02/30/2026 10:00:00", false},
        {"02/29/2005 00:00:00", false},
        {"1/1/1980 00:00:00", false},
        {"12/31/1984 23:59:59", false},
        {"12/30/1984 24:00:00", false},
        {"12/31/1984 24:00:01", false},
        {"12/31/2004", false},
        {"13:45", false},
        {"12/31/04 13:45:00", false},
        {"12/31/2004 13:45", false},
        {"00/10/2004 00:00:00", false},
        {"10/00/2004 00:00:00", false},
        {"12/31/2004 24:00:01", false},
        {"12/31/2004 24:01:00", false},
        {"12/31/2004 25:00:00", false},
        {"12/31/2004 13:60:00", false},
        {"12/31/2004 13:45:60", false},
        {"012/31/2004 13:45:00", false},
        {"12/31/2004 13:45:000", false},
        {"12/31/02004 13:45:00", false},
        {"12/31/2004  13:45:00", false},
        {"12/31/2004 13:45:00 junk", false},
        {"12/$1F/2004 0x0D:45:00", false},
        {"12/31/2004 13:45x:00", false},
        {"12/31/9999 24:00:00", false},
        {"01/01/10000 00:00:00", false},
        {"02/29/2100 00:00:00", false},
        {"no such word", false},
        {"TODAYS", false},
        {"TODAY\t", false},
        {"LAST  6 HOURS", false},
        // Offsets with a field that is no whole number, nothing, or more.
        {"TODAY +x", false},
        {"TODAY +", false},
        {"TODAY + ", false},
        {"TODAY +06:30 ", false},
        {"TODAY +6:3x", false},
        {"TODAY +1//0", false},
        {"TODAY +06:00:00 +1", false},
        {"TODAY +06:00:00 7", false},
        {"TODAY -1:00:00+1", false},
        {"12/31/2004 13:45:00 +", false},
        // Up to 48 characters, the longest text a start or stop box holds.
        {"12/31/2004 13:45:00 + 12/31/2004 23:59:59       ", true},
        {"12/31/2004 13:45:00 + 12/31/2004 23:59:59        ", false},
    };
    for (const TimeTextCase& c : cases)
        EXPECT_EQ(IsTimeText(c.text), c.valid) << '"' << c.text << '"';
}

// A group's start moved to the first instant under the 24-hour convention is
// printed as the day before at 24:00:00, and must still be taken.
TEST(TimeTextTest, TheFirstInstantAsThe24HourConventionPrintsIt) {
    const std::string text = FormatText("%j", {FirstTimeValue}, Use24Hour);
    EXPECT_EQ(text, "12/31/1984 24:00:00");
    EXPECT_TRUE(IsTimeText(text));
    EXPECT_EQ(ParseTimeText(text, Wednesday, Use24Hour), FirstTimeValue);
}

// Every text taken is read by ParseTimeText as it is written.
TEST(TimeTextTest, TimeTextsTakenReadAsWritten) {
    EXPECT_TRUE(IsTimeText("12/31/2004 13:45:00 +1:00:00"));
    EXPECT_EQ(ParseTimeText("12/31/2004 13:45:00 +1:00:00", Wednesday), 631205100);
    EXPECT_TRUE(IsTimeText("TODAY +06:30:00 "));
    EXPECT_EQ(FormatText("%j", {ParseTimeText("TODAY +06:30:00 ", Wednesday)}),
              "12/29/2004 06:30:00");
    EXPECT_TRUE(IsTimeText("1/2/2005 3:04:05"));
    EXPECT_EQ(ParseTimeText("1/2/2005 3:04:05", Wednesday), EncodeTimeValue(2005, 1, 2, 3, 4, 5));
    // Refused: ParseTimeText would drop the 30 minutes (the field "30 " is no number).
    EXPECT_FALSE(IsTimeText("TODAY +06:30 "));
    EXPECT_EQ(FormatText("%j", {ParseTimeText("TODAY +06:30 ", Wednesday)}), "12/29/2004 06:00:00");
}

struct RefusalCase {
    const char* key;
    const char* text;
    // Empty: taken.
    std::string refusal;
};

// What an export says of a start or stop it cannot take, the keywords listed.
TEST(TimeTextTest, RefusalsNameTheKeyAndListTheKeywords) {
    const std::string keywords =
        "NOW, THIS HOUR, NEXT HOUR, LAST HOUR, LAST 2 HOURS, LAST 3 HOURS, LAST 6 HOURS, LAST 12 "
        "HOURS, TODAY, TOMORROW, YESTERDAY, LAST 2 DAYS, LAST 3 DAYS, LAST 5 DAYS, THIS WEEK, LAST "
        "WEEK, NEXT WEEK, THIS MONTH, LAST MONTH, NEXT MONTH, THIS YEAR, LAST YEAR, NEXT YEAR";
    EXPECT_EQ(TimeKeywordsText(), keywords);
    const std::string notATime =
        "\" is neither a time keyword nor a date-time mm/dd/yyyy hh:mm:ss; the time keywords are " +
        keywords;
    const std::string tooLong = "TODAY" + std::string(44, ' ');
    const RefusalCase cases[] = {
        {"Start", "YESTERDAY", ""},
        {"Stop", "now", ""},
        {"Start", "12/31/2004 13:45:00 -1:00:00", ""},
        {"Start", "LAST 1 DAYS", "Start \"LAST 1 DAYS" + notATime},
        {"Stop", "13/01/2004 00:00:00", "Stop \"13/01/2004 00:00:00" + notATime},
        {"Start", "", "Start \"" + notATime},
        {"Start", "TODAY -0/0/100",
         "Start \"TODAY -0/0/100\" lies outside the times from 01/01/1985 00:00:00 to 12/31/9999 "
         "23:59:59"},
        {"Stop", tooLong.c_str(), "Stop \"" + tooLong + "\" is longer than 48 characters"},
    };
    for (const RefusalCase& c : cases)
        EXPECT_EQ(TimeTextRefusal(c.key, c.text, Wednesday), c.refusal) << c.text;
}

} // namespace
