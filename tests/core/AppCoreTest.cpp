/*
 * Tests TAppCore end to end against a SQLite test source filled with CoreRows. Each test writes a
 * settings file of poll groups followed by the database section, then starts the core on a fixed
 * clock. A recording observer collects every posted line and caption change. The tests cover
 * loading groups and their warnings, saving start times, leaving changes made by another program
 * alone, captions, export failures and their error numbers, programs run after an export, waiting
 * on the settings lock, and settings files the core is not allowed to replace.
 */
#include "tests/core/CoreTestSupport.h"

#include "app/core/AppCore.h"
#include "app/core/HomeFolder.h"
#include "support/Format.h"
#include "support/UserMessages.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class AppCoreTest : public ::testing::Test {
  protected:
    // The rows go in before any test writes settings, so DatabaseText points the groups at data
    // that is already there.
    AppCoreTest() : source_(Backend::Sqlite) { source_.Database().Execute(CoreRows); }
    void SetUp() override { core_.SetObserver(&observer_); }
    // observer_ is declared after core_ and so is destroyed first. Detaching it here keeps the
    // core from posting into it after the test body.
    void TearDown() override { core_.SetObserver(nullptr); }

    void Start(const std::vector<std::pair<std::string, TKeys>>& groups,
               const std::string& extra = {}) {
        // settingsText_ keeps the exact bytes written, so later checks can compare the file after
        // a save, or build the expected text with WithStarts.
        settingsText_ = GroupsText(groups) + DatabaseText(source_) + extra;
        WriteFileText(settings_, settingsText_);
        core_.Start(settings_);
    }
    // Counts exact matches only. Posted below matches by prefix.
    int Count(const std::string& message) const {
        return static_cast<int>(
            std::count(observer_.posted.begin(), observer_.posted.end(), message));
    }
    bool Posted(const std::string& start) const {
        return std::any_of(observer_.posted.begin(), observer_.posted.end(),
                           [&](const std::string& m) { return m.starts_with(start); });
    }
    // Exports the group at index the way the Export Data command does.
    void ExportNow(const std::string& name) { core_.Scheduler().ExportNow({name}); }

    TestDataSource source_;
    TempFolder folder_;
    // folder_ is declared before this member, so the folder exists when File is called.
    std::string settings_ = folder_.File("ZURarezi.NFG");
    std::string settingsText_;
    TimeValue now_ = At(2004, 1, 5, 10, 0, 0);
    // The clock reads now_ through this on every call, so core_ must be declared after now_.
    TAppCore core_{[this] { return now_; }};
    TRecordingObserver observer_;
};

TEST_F(AppCoreTest, LoadsTheGroupsIntoTheTableAndTheStore) {
    Start({{"1", GroupKeys("ASCII", "a.txt", {"A.Stage", "A.Rain", "B.Flow"})},
           {"Shef", GroupKeys("SHEF", "s.txt", {"A.Stage"}, {{"SHEFFormat", ".E"}})}});
    const TPollGroupTable& table = core_.Table();
    EXPECT_EQ(table.Names, (std::vector<std::string>{"1", "Shef"}));
    EXPECT_EQ(table.Sections, (std::vector<std::string>{"PollGroup:1", "PollGroup:Shef"}));
    ASSERT_EQ(table.Records.size(), 2u);
    EXPECT_EQ(table.Records[1].Format, "SHEF");
    ASSERT_EQ(table.SiteLists.size(), 2u);
    // The store is handed the table's own site lists; the next line compares them as the same
    // pointer.
    EXPECT_EQ(table.SiteLists[0]->size(), 3u);
    EXPECT_EQ(core_.Engine().GroupStore().GetSiteList(0), table.SiteLists[0]);
    EXPECT_EQ(core_.Engine().GroupStore().GetGroup(1), table.Records[1]);
    EXPECT_EQ(core_.Engine().GroupStore().GetShefOptions(1).SHEFFormat, ".E");
    EXPECT_TRUE(core_.LoadGroups());
}

// A value that does not read fails no group: it is posted once, kept for the
// group listing, and the schedule starts whichever group holds it.
// A group the list names without its section is posted once, naming it; the
// other groups load and run as before.
TEST_F(AppCoreTest, AListedGroupWithoutItsSectionIsPosted) {
    std::string text =
        GroupsText({{"Levels", GroupKeys("ASCII", "a.txt", {"A.Stage"}, {{"Enable", "YES"}})},
                    {"Rain", GroupKeys("ASCII", "b.txt", {"A.Rain"})}});
    // erase(pos) cuts to the end of the text, so this removes Rain's section and everything after
    // it while "PollGroups" still names Rain.
    text.erase(text.find("[Pollgroup:Rain]"));
    settingsText_ = text + DatabaseText(source_);
    WriteFileText(settings_, settingsText_);
    core_.Start(settings_);
    const std::string warning =
        "PollGroup Rain: \"PollGroups\" is \"Levels,Rain\", which names it without a "
        "[Pollgroup:Rain] section; it is not loaded";
    EXPECT_EQ(Count(warning), 1);
    EXPECT_EQ(core_.Table().Names, (std::vector<std::string>{"Levels"}));
    ASSERT_EQ(core_.Table().Warnings.size(), 1u);
    EXPECT_EQ(core_.Table().Warnings[0].Message(), warning);
    // Only Levels is enabled and loaded, so it alone is scheduled.
    EXPECT_EQ(core_.Scheduler().PollGroupText(), "Levels");
}

TEST_F(AppCoreTest, ValuesThatDoNotReadArePostedAndFailNoGroup) {
    const TKeys bad = {{"POLL", "1,x"}, {"RightDigits", "two"}};
    Start({{"Bad", GroupKeys("SHEF", "a.txt", {"A.Stage"}, bad)},
           {"Good", GroupKeys("ASCII", "b.txt", {"A.Stage"}, {{"Enable", "YES"}})}});
    const std::vector<std::string> warnings = {
        "PollGroup Bad: \"POLL\" is \"1,x\", in which \"x\" is not a site number; the entries "
        "of \"POLLx\" are not exported",
        "PollGroup Bad: \"RightDigits\" is \"two\", not a whole number; 2 is used"};
    for (const std::string& warning : warnings)
        EXPECT_EQ(Count(warning), 1) << warning;
    // No "Error 13…" line is posted: unreadable values only warn. RightDigits falls back to 2, as
    // the store shows below.
    EXPECT_FALSE(Posted("Error 13"));
    ASSERT_EQ(core_.Table().Warnings.size(), 2u);
    EXPECT_EQ(core_.Table().Warnings[1].Message(), warnings[1]);
    EXPECT_EQ(core_.Engine().GroupStore().GetShefOptions(0).RightDigits, 2);
    EXPECT_EQ(core_.Scheduler().PollGroupText(), "Good");

    // A second core gets the same groups in reverse order and no database section, to check that
    // the bad group does not stop Good from being scheduled or the timer from starting.
    TAppCore other{[this] { return now_; }};
    WriteFileText(
        settings_,
        GroupsText({{"Good", GroupKeys("ASCII", "b.txt", {"A.Stage"}, {{"Enable", "YES"}})},
                    {"Bad", GroupKeys("SHEF", "a.txt", {"A.Stage"}, bad)}}));
    EXPECT_TRUE(other.LoadSettings(settings_));
    EXPECT_TRUE(other.LoadGroups());
    EXPECT_EQ(other.Scheduler().PollGroupText(), "Good");
    EXPECT_TRUE(other.Scheduler().Timer().Enabled());
}

// A mistyped Export heading loads nothing, says why, and no save at shutdown
// writes the file: its group list would be gone.
TEST_F(AppCoreTest, FileWithoutItsExportSectionIsReportedAndLeftAsItIs) {
    std::string text = GroupsText({{"1", GroupKeys("ASCII", folder_.File("1.txt"), {"A.Stage"})}});
    // "[Export]" is 8 characters. Replacing it with "[Export" leaves a heading that is never
    // closed.
    text.replace(text.find("[Export]"), 8, "[Export");
    WriteFileText(settings_, text);
    EXPECT_FALSE(core_.LoadSettings(settings_));
    EXPECT_EQ(Count("\"" + settings_ +
                    "\" has no [Export] section: \"[Export\" stands before the first section "
                    "heading; the file is left as it is"),
              1);
    EXPECT_TRUE(core_.Table().Names.empty());
    // Neither the save nor the shutdown may touch the file; the check below compares it byte for
    // byte.
    core_.SaveSettings();
    core_.Shutdown(TAppCore::TShutdownSave::AllGroups);
    EXPECT_EQ(ReadFileText(settings_), text);
}

TEST_F(AppCoreTest, MissingSettingsFileLoadsNoGroupsAndIsNotWrittenAtShutdown) {
    const std::string missing = folder_.File("missing.NFG");
    core_.Start(missing);
    EXPECT_TRUE(core_.Table().Names.empty());
    EXPECT_EQ(core_.Scheduler().PollGroupText(), "Disabled");
    // With no file, the scheduler shows "Disabled" and keeps its default interval, and shutdown
    // creates no file.
    EXPECT_EQ(core_.Scheduler().Timer().Interval(), 300000);
    core_.Shutdown(TAppCore::TShutdownSave::AllGroups);
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(AppCoreTest, ShutdownSavesTheGroupsAndStartTimesAndClosesTheDatabase) {
    Start({{"1", GroupKeys("ASCII", folder_.File("1.txt"), {"A.Stage"})}},
          SectionText("Notes", {{"Kept", "yes"}}));
    // The export moves the start to the newest exported row, 13:00:00 in CoreRows.
    ExportNow("1");
    ASSERT_TRUE(core_.Databases().Primary().Connect());
    core_.Shutdown(TAppCore::TShutdownSave::AllGroups);
    EXPECT_FALSE(core_.Databases().Primary().IsConnected());
    const std::string text = ReadFileText(settings_);
    // Saved lines end in CRLF, and the unknown [Notes] section survives the rewrite.
    EXPECT_NE(text.find("[PollGroup:1]\r\n"), std::string::npos);
    EXPECT_NE(text.find("Start=01/05/2004 13:00:00\r\n"), std::string::npos);
    EXPECT_NE(text.find("[Notes]\r\nKept=yes\r\n"), std::string::npos);
    EXPECT_TRUE(core_.Table().Names.empty());
}

TEST_F(AppCoreTest, HeadlessShutdownWritesOnlyTheStartTimes) {
    Start({{"1", GroupKeys("ASCII", folder_.File("1.txt"), {"A.Stage"})}});
    ExportNow("1");
    core_.Shutdown(TAppCore::TShutdownSave::StartTimesOnly);
    // Only the Start value differs from the text first written.
    EXPECT_EQ(ReadFileText(settings_), WithStarts(settingsText_, {{"1", "01/05/2004 13:00:00"}}));
}

TEST_F(AppCoreTest, SaveWritesTheGroupSetThenTheStartTimes) {
    Start({{"1", GroupKeys("ASCII", folder_.File("1.txt"), {"A.Stage"})}});
    ExportNow("1");
    core_.SaveSettings();
    TAppCore reread{[this] { return now_; }};
    reread.LoadSettings(settings_);
    ASSERT_EQ(reread.Table().Records.size(), 1u);
    // A fresh core reading the saved file gets an equal record, start time included.
    EXPECT_EQ(reread.Table().Records[0], core_.Table().Records[0]);
    EXPECT_EQ(reread.Table().Records[0].Start, "01/05/2004 13:00:00");
}

// This program's own writes and start times moved by exports anywhere are
// no change by another program; any other change is, and then neither Save
// Settings nor the end of the program writes the groups over it.
TEST_F(AppCoreTest, AChangeByAnotherProgramIsNotWrittenOver) {
    Start({{"1", GroupKeys("ASCII", folder_.File("1.txt"), {"A.Stage"})}});
    EXPECT_FALSE(core_.SettingsChangedElsewhere());
    ExportNow("1");
    core_.SaveSettings();
    EXPECT_FALSE(core_.SettingsChangedElsewhere());
    std::string text = ReadFileText(settings_);
    // "Start=01/05/2004 13:00:00" is 25 characters. Moving the start back this way does not count
    // as a change by another program.
    text.replace(text.find("Start=01/05/2004 13:00:00"), 25, "Start=01/05/2004 12:00:00");
    WriteFileText(settings_, text);
    EXPECT_FALSE(core_.SettingsChangedElsewhere());

    // "[PollGroup:1]\r\n" is 15 characters; adding a Run key after it is a real outside change.
    text.replace(text.find("[PollGroup:1]\r\n"), 15, "[PollGroup:1]\r\nRun=theirs\r\n");
    WriteFileText(settings_, text);
    EXPECT_TRUE(core_.SettingsChangedElsewhere());
    core_.Shutdown(TAppCore::TShutdownSave::AllGroups);
    // After the outside change, AllGroups shutdown leaves the other program's Run line in place.
    EXPECT_NE(ReadFileText(settings_).find("\r\nRun=theirs\r\n"), std::string::npos);

    core_.Start(settings_);
    EXPECT_EQ(core_.Table().Records.at(0).Run, "theirs");
    // The core reloads and sees "theirs". A change appended after that is detected again, and
    // SaveSettings posts the notice instead of writing.
    WriteFileText(settings_, text + "[Notes]\r\n\r\n");
    observer_.posted.clear();
    core_.SaveSettings();
    EXPECT_TRUE(Posted("The settings file \"" + settings_ + "\" was changed by another program"));
    // Start times are written; the file stays another program's until it is read again.
    EXPECT_EQ(ReadFileText(settings_), text + "[Notes]\r\n\r\n");
    // Reading the file again makes it this program's own, so the flag clears.
    EXPECT_TRUE(core_.ReloadSettings());
    EXPECT_FALSE(core_.SettingsChangedElsewhere());
}

TEST_F(AppCoreTest, OpenSavesTheCurrentFileAndSetsTheCaption) {
    Start({{"1", GroupKeys("ASCII", folder_.File("1.txt"), {"A.Stage"})}});
    ExportNow("1");
    const std::string other = folder_.File("other.NFG");
    WriteFileText(other,
                  GroupsText({{"Two", GroupKeys("EXCEL", "2.txt", {"B.Flow"},
                                                {{"Enable", "YES"}, {"TypeInterval", "3"}})}}));
    core_.OpenSettingsFile(other);
    // Before switching, the current file gets the start moved by the export.
    EXPECT_NE(ReadFileText(settings_).find("Start=01/05/2004 13:00:00\r\n"), std::string::npos);
    EXPECT_EQ(core_.SettingsFile(), other);
    EXPECT_EQ(core_.Table().Names, std::vector<std::string>{"Two"});
    EXPECT_EQ(core_.Table().Sections, std::vector<std::string>{"Pollgroup:Two"});
    EXPECT_EQ(core_.Scheduler().PollGroupText(), "Two");
    // Only Two is enabled, so it is the scheduled group.
    EXPECT_EQ(core_.Scheduler().PollTimeText(), "01/06/2004 00:00:00");
    EXPECT_EQ(core_.Caption(), "ZU Rarezi - " + other);
    // The caption changes exactly once on the switch.
    EXPECT_EQ(observer_.captions, 1);
}

// The home folder's own ZURarezi.NFG, not the one in Tools/, is the file
// whose caption is the plain title.
TEST_F(AppCoreTest, CaptionOfTheHomeFolderSettingsFile) {
    // Without a stored home folder the current one is the home folder.
    TempFolder current;
    const fs::path previous = fs::current_path();
    // The current folder moves into a temp folder, so HomeFolder resolves there. The ASSERT guards
    // against writing over an existing file, and the previous folder is restored at the end.
    fs::current_path(current.Path());
    Start({});
    const std::string home = HomeFolder();
    const std::string inHome = home + "ZURarezi.NFG";
    ASSERT_FALSE(fs::exists(inHome)) << inHome;
    WriteFileText(inHome, "");
    core_.OpenSettingsFile(inHome);
    EXPECT_EQ(core_.Caption(), "ZU Rarezi");
    core_.OpenSettingsFile(settings_);
    EXPECT_EQ(core_.Caption(), "ZU Rarezi - " + settings_);
    fs::remove(inHome);
    fs::current_path(previous);
}

TEST_F(AppCoreTest, UnwritableOutputGivesError1303AndKeepsTheStart) {
    // "a file" is a plain file, so opening "a file/1.txt" fails with "Not a directory".
    WriteFileText(folder_.File("a file"), "");
    Start({{"1", GroupKeys("ASCII", folder_.File("a file/1.txt"), {"A.Stage"})}});
    ExportNow("1");
    EXPECT_EQ(Count("Error 1303: PollGroup 1: Unable to open Output File: " +
                    folder_.File("a file/1.txt") + ": Not a directory"),
              1);
    // The failed export leaves the start at the clock's 10:00:00.
    EXPECT_EQ(core_.Table().Records[0].Start, "01/05/2004 10:00:00");
}

TEST_F(AppCoreTest, RunProgramsFollowTheExport) {
    const std::string script = folder_.File("copy.sh");
    // The script copies its first argument to "<arg>.copy". The second Run entry names a program
    // that does not exist.
    WriteFileText(script, "#!/bin/sh\ncp \"$1\" \"$1.copy\"\n");
    fs::permissions(script, fs::perms::owner_all);
    Start({{"1",
            GroupKeys("ASCII", folder_.File("1.txt"), {"A.Stage"},
                      {{"Run", script + " \"" + folder_.File("1.txt") + "\",/no/such/program"}})}});
    ExportNow("1");
    EXPECT_EQ(Count("Error 1305: PollGroup 1: Failed to run \"/no/such/program\""), 1);
    const std::string copy = folder_.File("1.txt.copy");
    for (int i = 0; i < 500 && !fs::exists(copy); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(copy));
    // The copy is made from the file the export wrote.
    for (int i = 0; i < 500 && ReadFileText(copy) != ReadFileText(folder_.File("1.txt")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFileText(copy), ReadFileText(folder_.File("1.txt")));
}

// A format the core does not know writes no file and posts no "Data exported", yet the Run entries
// are still tried.
TEST_F(AppCoreTest, UnknownFormatRunsNothingButTheRunPrograms) {
    Start({{"1",
            GroupKeys("CSV", folder_.File("1.txt"), {"A.Stage"}, {{"Run", "/no/such/program"}})}});
    ExportNow("1");
    EXPECT_FALSE(fs::exists(folder_.File("1.txt")));
    EXPECT_FALSE(Posted("Data exported"));
    EXPECT_EQ(Count("Error 1305: PollGroup 1: Failed to run \"/no/such/program\""), 1);
}

TEST_F(AppCoreTest, DetailLevelDecidesWhatTheExportPosts) {
    // SkipTimeUpdate keeps the start at 10:00:00, so the second export reads the same rows. This
    // is why the High detail line names the row at 10:00:00.
    Start({{"1",
            GroupKeys("ASCII", folder_.File("1.txt"), {"A.Stage"}, {{"SkipTimeUpdate", "YES"}})}});
    core_.Status().SetDetailLevel(TDetailLevel::Low);
    ExportNow("1");
    EXPECT_EQ(Count("PollGroup 1:  Retrieving data.."), 0);
    EXPECT_EQ(Count("Connected to database \"" + source_.DsnName() + "\""), 0);
    EXPECT_TRUE(Posted("Data exported to "));
    EXPECT_FALSE(Posted("Primary database data for "));

    core_.Status().SetDetailLevel(TDetailLevel::High);
    ExportNow("1");
    EXPECT_EQ(Count("PollGroup 1:  Retrieving data.."), 1);
    EXPECT_EQ(Count("Connected to database \"" + source_.DsnName() + "\""), 1);
    EXPECT_TRUE(Posted("Primary database data for \"A.Stage\" at \"01/05/2004 10:00:00\""));
}

TEST_F(AppCoreTest, ShefGroupsGoThroughTheShefRun) {
    Start({{"S", GroupKeys("SHEF", folder_.File("s.txt"), {"A.Stage"})}});
    ExportNow("S");
    EXPECT_TRUE(fs::exists(folder_.File("s.txt")));
    // The SHEF output carries the ".A NVA " record, and the start moves just as it does for ASCII.
    EXPECT_NE(ReadFileText(folder_.File("s.txt")).find(".A NVA "), std::string::npos);
    EXPECT_EQ(core_.Table().Records[0].Start, "01/05/2004 13:00:00");
}

// The window kept for a group's plot is the one its queries read: their
// ends are bound without the 24-hour convention, whichever group ran before.
TEST_F(AppCoreTest, TheKeptWindowIsTheOneTheQueriesRead) {
    Start(
        {{"Day", GroupKeys("ASCII", folder_.File("day.txt"), {"A.Stage"}, {{"Use24Hour", "YES"}})},
         {"Plain", GroupKeys("ASCII", folder_.File("plain.txt"), {"A.Stage"},
                             {{"Start", "TODAY"}, {"Stop", "THIS HOUR"}})}});
    // Day runs first with Use24Hour set, then Plain runs with TODAY and THIS HOUR. Plain's window
    // must not inherit Day's convention.
    core_.Scheduler().ExportNow({"Day", "Plain"});
    const TGroupActivity plain = core_.Activity("Plain");
    ASSERT_EQ(plain.LastError, "");
    // A midnight and the start of an hour, not the second after.
    EXPECT_EQ(plain.WindowStart % 3600, 0) << FormatText("%j", {plain.WindowStart});
    EXPECT_EQ(plain.WindowEnd % 3600, 0) << FormatText("%j", {plain.WindowEnd});
    EXPECT_NE(plain.WindowEnd, 0);
}

// Waits up to waitMs for a file that a started program makes.
bool AppearsSoon(const std::string& path, int waitMs = 5000) {
    // Polls every 10 ms, for waitMs / 10 rounds: 500 rounds at the default of 5000.
    for (int i = 0; i < waitMs / 10 && !fs::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(path);
}

TEST_F(AppCoreTest, TheWrittenFileReachesARunProgramAsOneArgument) {
    // Both the folder and the file name contain a blank, so a program split at blanks would get
    // extra arguments.
    fs::create_directory(folder_.File("with blank"));
    const std::string output = folder_.File("with blank/1 out.txt");
    const std::string count = folder_.File("count");
    const std::string script = folder_.File("count.sh");
    // The script writes the argument count and the first argument to a temp file, then moves it
    // into place, so the count file only ever appears complete.
    WriteFileText(script, "#!/bin/sh\nprintf '%s\\n%s\\n' \"$#\" \"$1\" > '" + count +
                              ".tmp'\nmv '" + count + ".tmp' '" + count + "'\n");
    fs::permissions(script, fs::perms::owner_all);
    Start({{"1",
            GroupKeys("ASCII", output, {"A.Stage"}, {{"Run", script + " \"" + output + "\""}})}});
    ExportNow("1");
    ASSERT_TRUE(AppearsSoon(count));
    EXPECT_EQ(ReadFileText(count), "1\n" + output + "\n");
}

// A view that fails while the run posts its per-row lines: a failure that
// escapes the run.
class FailingInsideTheRun : public TRecordingObserver {
  public:
    // Per-row lines are posted only at High detail, so the throw happens only in the second case.
    void StatusPosted(const std::string& logLine) override {
        TRecordingObserver::StatusPosted(logLine);
        if (logLine.find("Primary database data for") != std::string::npos)
            throw std::runtime_error("the view failed");
    }
};

struct TFailedRunCase {
    const char* name;
    // True points the output inside the plain file "a file", which makes the open fail with 1303.
    bool outputUnopenable;
    std::string posted;
};

TEST_F(AppCoreTest, AFailedRunIsReportedKeepsTheStartAndRunsNoProgram) {
    const TFailedRunCase cases[] = {
        {"output cannot be opened", true,
         "Error 1303: PollGroup 1: Unable to open Output File: " + folder_.File("a file/1.txt") +
             ": Not a directory"},
        {"failure escapes the run", false,
         "Error 1302: PollGroup 1: Data export failed: the view failed"},
    };
    // The same script and marker serve both cases. In each case the marker must not appear within
    // 1 s, which shows that no Run program started.
    WriteFileText(folder_.File("a file"), "");
    const std::string marker = folder_.File("ran");
    const std::string script = folder_.File("mark.sh");
    WriteFileText(script, "#!/bin/sh\ntouch '" + marker + "'\n");
    fs::permissions(script, fs::perms::owner_all);
    for (const TFailedRunCase& c : cases) {
        const std::string output = folder_.File(c.outputUnopenable ? "a file/1.txt" : "1.txt");
        Start({{"1", GroupKeys("ASCII", output, {"A.Stage"},
                               {{"Run", script + " \"" + output + "\""}})}});
        FailingInsideTheRun failing;
        // The failing observer is swapped in only for the export, and observer_ is restored before
        // the checks.
        core_.SetObserver(&failing);
        core_.Status().SetDetailLevel(c.outputUnopenable ? TDetailLevel::Low : TDetailLevel::High);
        ExportNow("1");
        core_.SetObserver(&observer_);
        EXPECT_EQ(std::count(failing.posted.begin(), failing.posted.end(), c.posted), 1) << c.name;
        EXPECT_EQ(core_.Table().Records[0].Start, "01/05/2004 10:00:00") << c.name;
        EXPECT_EQ(core_.Engine().GroupStore().GetGroup(0).Start, "01/05/2004 10:00:00") << c.name;
        // A failed run writes nothing to the settings file.
        EXPECT_EQ(ReadFileText(settings_), settingsText_) << c.name;
        EXPECT_FALSE(AppearsSoon(marker, 1000)) << c.name;
        // Shutting down lets the next case start a fresh group on the same core.
        core_.Shutdown(TAppCore::TShutdownSave::StartTimesOnly);
    }
}

// Another program holds the settings file while it moves the group's start:
// this one says it waits, lets events through meanwhile, and then exports
// only what the other has not.
TEST_F(AppCoreTest, ExportWaitsForTheLockAndTakesTheStartAnotherProgramMoved) {
    Start({{"1", GroupKeys("ASCII", folder_.File("1.txt"), {"A.Stage"})}});
    // Holding an exclusive flock on "<settings>.lock" stands in for another program. The moved
    // start is written while the lock is held.
    const int other = ::open((settings_ + ".lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    const std::string moved = WithStarts(settingsText_, {{"1", "01/05/2004 12:00:00"}});
    WriteFileText(settings_, moved);
    int pumped = 0;
    // The core calls the pump while it waits; the third call releases the lock.
    core_.SetMessagePump([&] {
        if (++pumped == 3)
            ::flock(other, LOCK_UN);
    });
    ExportNow("1");
    core_.SetMessagePump(nullptr);
    ::close(other);
    EXPECT_EQ(Count("Waiting for another program to finish with \"" + settings_ + "\".."), 1);
    EXPECT_GE(pumped, 3);
    // The window's start is included.
    EXPECT_EQ(ReadFileText(folder_.File("1.txt")),
              "01/05/2004,12:00:00,1.40\r\n01/05/2004,13:00:00,1.50\r\n");
    // The export starts at the other program's 12:00:00, and the saved start moves on to 13:00:00.
    EXPECT_EQ(ReadFileText(settings_), WithStarts(settingsText_, {{"1", "01/05/2004 13:00:00"}}));
}

struct TUnsavableCase {
    const char* name;
    // The folder's mode; the settings file is 0666 in it.
    fs::perms folder;
    // An export is tried; otherwise a moved start is saved.
    bool exports;
    std::string posted;
};

// What the core posts in a child process under an account that cannot
// replace the settings file (root may replace anything, so the child drops
// its privileges); the lines come back through a pipe.
std::string PostedByUnprivilegedChild(const std::string& settings, bool exports) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        // The child loads the settings file without Start, so no scheduler timer runs. _exit
        // leaves without running the parent's copied cleanup.
        TAppCore core{[] { return At(2004, 1, 5, 10, 0, 0); }};
        TRecordingObserver observer;
        core.SetObserver(&observer);
        core.LoadSettings(settings);
        if (exports) {
            core.Scheduler().ExportNow({"1"});
        } else {
            // Without an export, the child moves the start by hand and saves only start times.
            core.Table().Records[0].Start = "01/05/2004 13:00:00";
            core.SaveStartTimes();
        }
        std::string text;
        for (const std::string& line : observer.posted)
            text += line + "\n";
        const bool written =
            ::write(pipeEnds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the child failed: " + std::to_string(status));
    return text;
}

// The exact TIME_TAG of a start with a fraction of a second is kept beside
// the settings file: a program started afresh, and one whose start another
// program moved within the same second, go on exactly after it.
TEST_F(AppCoreTest, TheExactStartKeyOutlivesTheProgramAndReachesOthers) {
    // Rows carry fractions of a second, while the saved Start text keeps whole seconds only.
    const auto insert = [this](const std::string& tag, int value) {
        source_.Database().Execute(
            "INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE) VALUES ('A', "
            "'Fine', '" +
            tag + "', " + std::to_string(value) + ");");
    };
    insert("2004-01-05 10:00:59.5", 1);
    const std::string output = folder_.File("fine.txt");
    Start({{"Fine", GroupKeys("ASCII", output, {"A.Fine"},
                              {{"TimeBoundary", "1"}, {"AppendFile", "YES"}})}});
    // The first core exports the row at .5. The second core, started on the same file, must find
    // nothing new even though the text start reads 10:00:59.
    ExportNow("Fine");
    // A second program on the same settings file, as a restart makes one.
    TAppCore other([this] { return now_; });
    other.Start(settings_);
    other.Scheduler().ExportNow({"Fine"});
    insert("2004-01-05 10:00:59.8", 2);
    ExportNow("Fine");
    // After the row at .8 is added, core_ exports it and the second core again finds nothing new.
    // The output therefore holds each row exactly once.
    other.Scheduler().ExportNow({"Fine"});
    other.Shutdown(TAppCore::TShutdownSave::StartTimesOnly);

    EXPECT_EQ(ReadFileText(output), "01/05/2004,10:00:59,1.000\r\n01/05/2004,10:00:59,2.000\r\n");
    EXPECT_EQ(core_.Table().Records[0].Start, "01/05/2004 10:00:59");
}

TEST_F(AppCoreTest, SettingsFileThatCannotBeSavedIsReportedAndStopsTheExport) {
    const fs::path shared = fs::path(folder_.Path()) / "shared";
    const std::string settings = (shared / "ZURarezi.NFG").string();
    // The reason text the core appends when it cannot create its new file in the folder.
    const std::string folderReason =
        "cannot create a file in \"" + shared.string() + "\": Permission denied";
    std::vector<TUnsavableCase> cases = {
        {"read-only folder", fs::perms(0555), true,
         "Error 1313: Settings file \"" + settings +
             "\" cannot be saved, so nothing is exported: " + folderReason},
    };
    // A sticky folder lets a save write its new file and then refuses the
    // rename over root's file.
    if (::geteuid() == 0) {
        cases[0].folder = fs::perms(0755);
        cases.push_back({"save refused after writing", fs::perms(01777), false,
                         "Error 1314: Start times not saved to \"" + settings +
                             "\": cannot replace it: Operation not permitted"});
    }
    // The temp folder is opened up so the child can reach the files inside it.
    fs::permissions(folder_.Path(), fs::perms(0755));
    fs::create_directory(shared);
    const std::string output = folder_.File("out");
    fs::create_directory(output);
    // The output folder is writable by anyone, so a missing 1.txt shows the export stopped rather
    // than being refused.
    fs::permissions(output, fs::perms(0777));
    for (const TUnsavableCase& c : cases) {
        // Each case first restores a writable folder so the parent can rewrite the settings and
        // the lock.
        fs::permissions(shared, fs::perms(0755));
        const std::string text =
            GroupsText({{"1", GroupKeys("ASCII", output + "/1.txt", {"A.Stage"})}}) +
            DatabaseText(source_);
        WriteFileText(settings, text);
        fs::permissions(settings, fs::perms(0666));
        // The lock file is there already, as another program left it.
        WriteFileText(settings + ".lock", "");
        fs::permissions(settings + ".lock", fs::perms(0644));
        fs::permissions(shared, c.folder);
        const std::string posted = PostedByUnprivilegedChild(settings, c.exports);
        fs::permissions(shared, fs::perms(0755));
        EXPECT_NE(posted.find(c.posted + "\n"), std::string::npos) << c.name << "\n" << posted;
        EXPECT_EQ(ReadFileText(settings), text) << c.name;
        EXPECT_FALSE(fs::exists(output + "/1.txt")) << c.name;
        // Only the settings file and its lock remain: a failed save leaves no temporary file
        // behind.
        EXPECT_EQ(FileNamesIn(shared.string()),
                  (std::vector<std::string>{"ZURarezi.NFG", "ZURarezi.NFG.lock"}))
            << c.name;
    }
}

} // namespace
