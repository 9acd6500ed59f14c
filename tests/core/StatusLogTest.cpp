/*
 * Tests TStatusLog against a clock the fixture holds, a recording observer and files in a
 * temporary folder. Each post goes into an in-memory list, newest first, with a stamp and a final
 * stop, and also, while logging is on, into a file with CRLF endings and no stop. Until the first
 * line is written the file is left alone; that line empties it unless logging was started as a
 * continuation. ToggleLogging gets its file from a chooser callback and asks a yes/no callback
 * before overwriting an existing file. SetUp attaches the observer before any test posts, so
 * observer_.posted sees every message.
 */
#include "tests/core/CoreTestSupport.h"

#include "app/core/StatusLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

class StatusLogTest : public ::testing::Test {
  protected:
    // Runs before each test body, so the observer is in place before the first post and its counts
    // start at zero.
    void SetUp() override { status_.SetObserver(&observer_); }

    // Seconds can be added to this clock: adding 61 turns 10:00:00 into 10:01:01 in the stamps.
    TimeValue now_ = At(2004, 1, 5, 10, 0, 0);
    // The lambda reads now_ through this at each post, so a change to now_ after construction
    // shows up in the next stamp.
    TStatusLog status_{[this] { return now_; }};
    TRecordingObserver observer_;
    TempFolder folder_;
};

TEST_F(StatusLogTest, StartsWithOneEmptyLineAtMediumWithoutLogging) {
    // The list starts with one empty line, which later posts push down and which stays at the
    // bottom until the list is full.
    EXPECT_EQ(status_.Lines(), std::deque<std::string>{""});
    EXPECT_EQ(status_.DetailLevel(), TDetailLevel::Medium);
    EXPECT_FALSE(status_.LoggingOn());
    EXPECT_EQ(status_.LogFileName(), "");
    EXPECT_FALSE(status_.LogStarted());
}

TEST_F(StatusLogTest, NewestLineFirstWithStampAndFinalStop) {
    status_.PostStatus("First message");
    now_ += 61;
    status_.PostStatus("Second message");
    // The stamp is month/day/year and time, then four spaces; the list adds a final stop and the
    // starting empty line stays last.
    EXPECT_EQ(status_.Lines(),
              (std::deque<std::string>{"01/05/2004 10:01:01    Second message.",
                                       "01/05/2004 10:00:00    First message.", ""}));
    // The observer gets each message as posted, without stamp or stop.
    EXPECT_EQ(observer_.posted, (std::vector<std::string>{"First message", "Second message"}));
}

TEST_F(StatusLogTest, HoldsAtMostOneHundredLinesDroppingTheOldest) {
    for (int i = 1; i <= 99; ++i)
        status_.PostStatus("message " + std::to_string(i));
    // 99 messages plus the starting empty line make 100 lines, so nothing has been dropped yet.
    ASSERT_EQ(status_.Lines().size(), 100u);
    EXPECT_EQ(status_.Lines().back(), "");
    status_.PostStatus("message 100");
    EXPECT_EQ(status_.Lines().size(), 100u);
    // The 100th message pushes out the empty line, so message 1 is now the oldest line.
    EXPECT_EQ(status_.Lines().back(), "01/05/2004 10:00:00    message 1.");
    for (int i = 101; i <= 150; ++i)
        status_.PostStatus("message " + std::to_string(i));
    EXPECT_EQ(status_.Lines().size(), 100u);
    EXPECT_EQ(status_.Lines().front(), "01/05/2004 10:00:00    message 150.");
    // After 150 messages only 51 to 150 remain: 150 minus 100 dropped from the bottom.
    EXPECT_EQ(status_.Lines().back(), "01/05/2004 10:00:00    message 51.");
}

TEST_F(StatusLogTest, ClearEmptiesTheListOnly) {
    const std::string log = folder_.File("status.log");
    status_.StartLogging(log, false);
    status_.PostStatus("kept in the log");
    status_.Clear();
    // Clear removes the starting empty line as well, but the file keeps what was written to it.
    EXPECT_TRUE(status_.Lines().empty());
    EXPECT_EQ(ReadFileText(log), "01/05/2004 10:00:00    kept in the log\r\n");
}

TEST_F(StatusLogTest, LogLinesLackTheFinalStopAndTheFirstLineEmptiesTheFile) {
    const std::string log = folder_.File("status.log");
    WriteFileText(log, "an older run\r\n");
    status_.StartLogging(log, false);
    // StartLogging alone does not touch the file; the log counts as started only once a line has
    // been written.
    EXPECT_FALSE(status_.LogStarted());
    status_.PostStatus("Connecting to primary database..");
    EXPECT_TRUE(status_.LogStarted());
    now_ += 1;
    status_.PostStatus("Disconnected from \"NVDEMO\"");
    // "an older run" is gone because the first written line emptied the file, and the message's
    // own ".." is kept as is.
    EXPECT_EQ(ReadFileText(log), "01/05/2004 10:00:00    Connecting to primary database..\r\n"
                                 "01/05/2004 10:00:01    Disconnected from \"NVDEMO\"\r\n");
}

// A driver's or a database's text with control characters stays on its
// line, in the list and in the log, and cannot forge one of its own.
TEST_F(StatusLogTest, ControlCharactersOfAMessageAreWrittenOut) {
    const std::string log = folder_.File("status.log");
    status_.StartLogging(log, false);
    status_.PostStatus("Value \"1\r\n01/05/2004 10:00:00    .A EVIL\x1b\" is not a number");
    // CR, LF and ESC are written as the visible escapes \r, \n and \x1B, so the forged stamp stays
    // inside the same line.
    EXPECT_EQ(status_.Lines().front(),
              "01/05/2004 10:00:00    Value \"1\\r\\n01/05/2004 10:00:00    .A EVIL\\x1B\" is not "
              "a number.");
    EXPECT_EQ(ReadFileText(log), "01/05/2004 10:00:00    Value \"1\\r\\n01/05/2004 10:00:00    "
                                 ".A EVIL\\x1B\" is not a number\r\n");
}

TEST_F(StatusLogTest, AContinuedLogKeepsWhatItHeld) {
    const std::string log = folder_.File("status.log");
    WriteFileText(log, "an older run\r\n");
    // With continuation on, the first post appends to the existing file instead of emptying it.
    status_.StartLogging(log, true);
    status_.PostStatus("next run");
    EXPECT_EQ(ReadFileText(log), "an older run\r\n01/05/2004 10:00:00    next run\r\n");
}

TEST_F(StatusLogTest, AnUnwritableLogAddsAnErrorLineForEveryPost) {
    status_.StartLogging(folder_.File("no/such/folder/status.log"), false);
    for (int i = 1; i <= 60; ++i)
        status_.PostStatus("message " + std::to_string(i));
    // Two lines in and at most one out per post: the list grows past 100.
    EXPECT_EQ(status_.Lines().size(), 111u);
    // The error line lands above the message whose write failed, so it is newest.
    EXPECT_EQ(status_.Lines()[0],
              "01/05/2004 10:00:00    ERROR! Unable to write status message to log file.");
    EXPECT_EQ(status_.Lines()[1], "01/05/2004 10:00:00    message 60.");
    // A failed write leaves logging on, so each later post fails again and the observer counts one
    // failure per post.
    EXPECT_TRUE(status_.LoggingOn());
    EXPECT_EQ(observer_.failures.size(), 60u);
    EXPECT_EQ(observer_.posted.size(), 60u);

    // Months of it still end at each of the last 100 messages under its error line.
    for (int i = 61; i <= 5000; ++i)
        status_.PostStatus("message " + std::to_string(i));
    // 200 lines are the last 100 messages, each with its error line: message 5000 at index 1 down
    // to message 4901, which is 5000 minus 99, at the bottom.
    ASSERT_EQ(status_.Lines().size(), 200u);
    EXPECT_EQ(status_.Lines()[1], "01/05/2004 10:00:00    message 5000.");
    EXPECT_EQ(status_.Lines()[198],
              "01/05/2004 10:00:00    ERROR! Unable to write status message to log file.");
    EXPECT_EQ(status_.Lines()[199], "01/05/2004 10:00:00    message 4901.");
}

TEST_F(StatusLogTest, ANewLogFileTakesTheLinesFromThenOn) {
    const std::string first = folder_.File("first.log");
    const std::string second = folder_.File("second.log");
    status_.StartLogging(first, false);
    status_.PostStatus("one");
    status_.StartLogging(second, false);
    status_.PostStatus("two");
    // A second StartLogging redirects later lines; the first file keeps what it already had.
    EXPECT_EQ(ReadFileText(first), "01/05/2004 10:00:00    one\r\n");
    EXPECT_EQ(ReadFileText(second), "01/05/2004 10:00:00    two\r\n");
}

TEST_F(StatusLogTest, TheLogCommandAsksForAFile) {
    const std::string log = folder_.File("status.log");
    std::vector<std::string> questions;
    const auto chooseLog = [&] { return std::optional<std::string>(log); };
    const auto answer = [&](bool yes) {
        return [&questions, yes](const std::string& question) {
            questions.push_back(question);
            return yes;
        };
    };

    // A chooser that gives no file leaves logging off and asks no question.
    status_.ToggleLogging([] { return std::nullopt; }, answer(true));
    EXPECT_FALSE(status_.LoggingOn());

    status_.ToggleLogging(chooseLog, answer(true));
    EXPECT_TRUE(status_.LoggingOn());
    EXPECT_EQ(status_.LogFileName(), log);
    // No question is asked when the chosen file does not exist yet.
    EXPECT_TRUE(questions.empty());
    status_.PostStatus("logged");
    // Toggling while logging is on turns it off without asking, so "not logged" below never
    // reaches the file.
    status_.ToggleLogging(chooseLog, answer(true));
    EXPECT_FALSE(status_.LoggingOn());
    status_.PostStatus("not logged");

    // The file exists now: No keeps it and leaves logging off.
    status_.ToggleLogging(chooseLog, answer(false));
    EXPECT_FALSE(status_.LoggingOn());
    EXPECT_EQ(questions, std::vector<std::string>{log + "exists.  Overwrite?"});
    // Answering no leaves the file untouched, still holding only the line written while logging
    // was on.
    EXPECT_EQ(ReadFileText(log), "01/05/2004 10:00:00    logged\r\n");

    // Yes deletes it; the next line starts it anew.
    status_.ToggleLogging(chooseLog, answer(true));
    EXPECT_TRUE(status_.LoggingOn());
    EXPECT_FALSE(std::filesystem::exists(log));
    // The file is deleted at once, but nothing is written to it until the next post.
    EXPECT_FALSE(status_.LogStarted());
    status_.PostStatus("anew");
    EXPECT_EQ(ReadFileText(log), "01/05/2004 10:00:00    anew\r\n");
}

TEST_F(StatusLogTest, TheDetailLevelIsReadAtEachPost) {
    EXPECT_TRUE(status_.IsMedium());
    EXPECT_FALSE(status_.IsHigh());
    // The level is read back through IsHigh and IsMedium as soon as it is set; Low makes IsMedium
    // false.
    status_.SetDetailLevel(TDetailLevel::High);
    EXPECT_TRUE(status_.IsHigh());
    status_.SetDetailLevel(TDetailLevel::Low);
    EXPECT_FALSE(status_.IsMedium());
}

} // namespace
