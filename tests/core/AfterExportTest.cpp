/*
 * Tests the steps that follow an export. SplitRunEntries cuts a group's Run text at commas,
 * RunProgramOf takes the program word from an entry, and RunAfterExport turns each entry into a
 * command and passes it to an opener callback, sending failures to a post callback.
 * SplitCommandWords splits a command the way a shell would, and ShellOpen starts a program without
 * waiting for it. RunAfterExport gets recording lambdas instead of a real shell, so each case
 * checks exactly what would be opened and posted.
 */
#include "app/core/AfterExport.h"
#include "app/core/ShellOpen.h"
#include "settings/IniRecord.h"
#include "tests/dbfixture/Process.h"
#include "tests/testkit/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

struct TSplitCase {
    const char* run;
    std::vector<std::string> entries;
};

// Splitting stops once the remaining text equals the entry just taken. For "a,b,b": "a" is taken
// with "b,b" left, then "b" is taken with "b" left, which matches, so the result is {a, b}. For
// "a,b,a" no remainder matches, so all three entries are kept. Blanks are kept as they are, as "
// z" shows.
TEST(SplitRunEntries, StopsWhenTheRestEqualsTheEntryTaken) {
    const TSplitCase cases[] = {
        {"a", {"a"}},
        {"a,b,c", {"a", "b", "c"}},
        {"a,b,b", {"a", "b"}},
        {"a,a", {"a"}},
        {"a,b,a", {"a", "b", "a"}},
        {"a,", {"a", ""}},
        {"x y, z", {"x y", " z"}},
    };
    for (const TSplitCase& c : cases)
        EXPECT_EQ(SplitRunEntries(c.run), c.entries) << c.run;
}

// The program an entry starts, as the check of a group looks it up.
TEST(RunProgramOf, IsTheFirstWordOfTheCommand) {
    // A path holding a blank is grouped by single or double quotes. Empty or blank-only text gives
    // "".
    const std::pair<const char*, const char*> cases[] = {
        {"gzip -k", "gzip"},
        {"  /usr/bin/mail ops \"out.txt\"", "/usr/bin/mail"},
        {"'/opt/my tool' -x", "/opt/my tool"},
        {"\"/opt/my tool\"", "/opt/my tool"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& [entry, program] : cases)
        EXPECT_EQ(RunProgramOf(entry), program) << entry;
}

struct TRunCase {
    const char* name;
    std::string run;
    // The shell refuses commands that start with this text.
    std::string refused;
    std::vector<std::string> opened;
    std::vector<std::string> posted;
};

// The group's configured output file is "out.txt"; the run wrote
// "/data/out_0105.txt".
const TRunCase RunCases[] = {
    {"PlainCommand", "notify-export --quiet", "", {"notify-export --quiet"}, {}},
    {"LeadingBlanksAndControlsGo", " \t\x01 notify", "", {"notify"}, {}},
    {"ConfiguredFileBecomesTheWrittenOne",
     "viewer \"out.txt\" ignored",
     "",
     {"viewer  /data/out_0105.txt"},
     {}},
    {"ConfiguredFileAloneOpensABlankAndTheFile", "\"OUT.TXT\"", "", {" /data/out_0105.txt"}, {}},
    {"WrittenFileMatchesToo", "copy \"/data/out_0105.txt\"", "", {"copy  /data/out_0105.txt"}, {}},
    {"SeveralEntries", "a,b \"out.txt\",c", "", {"a", "b  /data/out_0105.txt", "c"}, {}},
    {"FailingProgramGives1305AndTheRestStillRuns",
     "broken \"out.txt\",c",
     "broken",
     {"broken  /data/out_0105.txt", "c"},
     {"Error 1305: PollGroup G: Failed to run \"broken \""}},
    {"OtherMissingFileGives1304WithThePreviousCommand",
     "first,view \"/no/such/file.txt\",last",
     "",
     {"first"},
     {"Error 1304: PollGroup G: Unable to run \"first\". Output File does not exist"}},
    {"OtherMissingFileFirstGives1304WithNoCommand",
     "view \"/no/such/file.txt\"",
     "",
     {},
     {"Error 1304: PollGroup G: Unable to run \"\". Output File does not exist"}},
    {"UnclosedQuoteRunsTheTextAfterIt", "viewer \"out.txt", "", {"out.txt"}, {}},
};

class RunAfterExportTest : public ::testing::TestWithParam<TRunCase> {};

// The quoted configured file, matched case-insensitively, or the quoted written file is replaced
// by a blank and the written path, and the text after the closing quote is dropped. So "viewer
// \"out.txt\" ignored" becomes "viewer  /data/out_0105.txt".
TEST_P(RunAfterExportTest, BuildsCommandsAndPostsFailures) {
    const TRunCase& c = GetParam();
    TIniRecord group;
    group.OutputFile = "out.txt";
    group.Run = c.run;
    std::vector<std::string> opened;
    std::vector<std::string> posted;
    RunAfterExport(
        "G", group, "/data/out_0105.txt",
        [&](const std::string& command) {
            opened.push_back(command);
            return c.refused.empty() || !command.starts_with(c.refused);
        },
        [&](const std::string& message) { posted.push_back(message); });
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(posted, c.posted);
}

// Each case is reported under its own name.
INSTANTIATE_TEST_SUITE_P(Entries, RunAfterExportTest, ::testing::ValuesIn(RunCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A quoted file that exists but is not the export's own is named, not run,
// and nothing after it runs either.
TEST(RunAfterExport, OtherExistingFileStopsTheList) {
    TempFolder folder;
    WriteFileText(folder.File("other.txt"), "x");
    TIniRecord group;
    group.OutputFile = "out.txt";
    group.Run = "first,view \"" + folder.File("other.txt") + "\",last";
    std::vector<std::string> opened;
    std::vector<std::string> posted;
    // The written file is "out.txt", the same as the configured one, so the quoted temp file is
    // another existing file.
    RunAfterExport(
        "G", group, "out.txt",
        [&](const std::string& command) {
            opened.push_back(command);
            return true;
        },
        [&](const std::string& message) { posted.push_back(message); });
    EXPECT_EQ(opened, std::vector<std::string>{"first"});
    EXPECT_TRUE(posted.empty());
}

// Single quotes keep "$HOME" literal, and adjacent quoted pieces join into one word. Inside double
// quotes \" becomes a quote and \n stays as written. '' gives an empty word, and an empty command
// gives no words.
TEST(SplitCommandWords, SplitsAsAShellWithoutExpanding) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"prog a  b", {"prog", "a", "b"}},
        {"  prog\t a ", {"prog", "a"}},
        {" /data/out.txt", {"/data/out.txt"}},
        {"prog 'a b' \"c d\"", {"prog", "a b", "c d"}},
        {"prog a\\ b", {"prog", "a b"}},
        {"prog \"say \\\"hi\\\" \\n\"", {"prog", "say \"hi\" \\n"}},
        {"prog '$HOME' x'y'z", {"prog", "$HOME", "xyz"}},
        {"prog ''", {"prog", ""}},
        {"", {}},
    };
    for (const auto& [command, words] : cases)
        EXPECT_EQ(SplitCommandWords(command), words) << command;
}

TEST(ShellOpen, StartsTheProgramDetached) {
    TempFolder folder;
    const std::string made = folder.File("made by the program");
    // The single quotes keep the path with blanks as one word. ShellOpen returns before the
    // program finishes, so the loop below polls for up to 500 × 10 ms.
    ASSERT_TRUE(ShellOpen("touch '" + made + "'"));
    for (int i = 0; i < 500 && !std::filesystem::exists(made); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(made));
}

TEST(ShellOpen, FailsForAProgramThatCannotStart) {
    // A missing program, an empty command and a blank-only command each make ShellOpen return
    // false.
    EXPECT_FALSE(ShellOpen("/no/such/program --flag"));
    EXPECT_FALSE(ShellOpen(""));
    EXPECT_FALSE(ShellOpen("   "));
}

} // namespace
