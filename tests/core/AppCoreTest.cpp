#include "core/CoreTestSupport.h"

#include "app/core/AppCore.h"
#include "app/core/HomeFolder.h"
#include "support/UserMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class AppCoreTest : public ::testing::Test {
  protected:
    AppCoreTest() : source_(Backend::Sqlite) { source_.Database().Execute(CoreRows); }
    void SetUp() override { core_.SetObserver(&observer_); }
    void TearDown() override { core_.SetObserver(nullptr); }

    void Start(const std::vector<std::pair<std::string, TKeys>>& groups,
               const std::string& extra = {}) {
        settingsText_ = GroupsText(groups) + DatabaseText(source_) + extra;
        WriteFileText(settings_, settingsText_);
        core_.Start(settings_);
    }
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
    std::string settings_ = folder_.File("ZURarezi.NFG");
    std::string settingsText_;
    TimeValue now_ = At(2004, 1, 5, 10, 0, 0);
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
    EXPECT_EQ(table.SiteLists[0]->size(), 3u);
    EXPECT_EQ(core_.Engine().GroupStore().GetSiteList(0), table.SiteLists[0]);
    EXPECT_EQ(core_.Engine().GroupStore().GetGroup(1), table.Records[1]);
    EXPECT_EQ(core_.Engine().GroupStore().GetShefOptions(1).SHEFFormat, ".E");
    EXPECT_TRUE(core_.LoadGroups());
}

// A value that does not read fails no group: it is posted once, kept for the
// group listing, and the schedule starts whichever group holds it.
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
    EXPECT_FALSE(Posted("Error 13"));
    ASSERT_EQ(core_.Table().Warnings.size(), 2u);
    EXPECT_EQ(core_.Table().Warnings[1].Message(), warnings[1]);
    EXPECT_EQ(core_.Engine().GroupStore().GetShefOptions(0).RightDigits, 2);
    EXPECT_EQ(core_.Scheduler().PollGroupText(), "Good");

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
    text.replace(text.find("[Export]"), 8, "[Export");
    WriteFileText(settings_, text);
    EXPECT_FALSE(core_.LoadSettings(settings_));
    EXPECT_EQ(Count("\"" + settings_ +
                    "\" has no [Export] section: \"[Export\" stands before the first section "
                    "heading; the file is left as it is"),
              1);
    EXPECT_TRUE(core_.Table().Names.empty());
    core_.SaveSettings();
    core_.Shutdown(TAppCore::TShutdownSave::AllGroups);
    EXPECT_EQ(ReadFileText(settings_), text);
}

TEST_F(AppCoreTest, MissingSettingsFileLoadsNoGroupsAndIsNotWrittenAtShutdown) {
    const std::string missing = folder_.File("missing.NFG");
    core_.Start(missing);
    EXPECT_TRUE(core_.Table().Names.empty());
    EXPECT_EQ(core_.Scheduler().PollGroupText(), "Disabled");
    EXPECT_EQ(core_.Scheduler().Timer().Interval(), 300000);
    core_.Shutdown(TAppCore::TShutdownSave::AllGroups);
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(AppCoreTest, ShutdownSavesTheGroupsAndStartTimesAndClosesTheDatabase) {
    Start({{"1", GroupKeys("ASCII", folder_.File("1.txt"), {"A.Stage"})}},
          SectionText("Notes", {{"Kept", "yes"}}));
    ExportNow("1");
    ASSERT_TRUE(core_.Databases().Primary().Connect());
    core_.Shutdown(TAppCore::TShutdownSave::AllGroups);
    EXPECT_FALSE(core_.Databases().Primary().IsConnected());
    const std::string text = ReadFileText(settings_);
    EXPECT_NE(text.find("[PollGroup:1]\r\n"), std::string::npos);
    EXPECT_NE(text.find("Start=01/05/2004 13:00:00\r\n"), std::string::npos);
    EXPECT_NE(text.find("[Notes]\r\nKept=yes\r\n"), std::string::npos);
    EXPECT_TRUE(core_.Table().Names.empty());
}

TEST_F(AppCoreTest, HeadlessShutdownWritesOnlyTheStartTimes) {
    Start({{"1", GroupKeys("ASCII", folder_.File("1.txt"), {"A.Stage"})}});
    ExportNow("1");
    core_.Shutdown(TAppCore::TShutdownSave::StartTimesOnly);
    EXPECT_EQ(ReadFileText(settings_), WithStarts(settingsText_, {{"1", "01/05/2004 13:00:00"}}));
}

TEST_F(AppCoreTest, SaveWritesTheGroupSetThenTheStartTimes) {
    Start({{"1", GroupKeys("ASCII", folder_.File("1.txt"), {"A.Stage"})}});
    ExportNow("1");
    core_.SaveSettings();
    TAppCore reread{[this] { return now_; }};
    reread.LoadSettings(settings_);
    ASSERT_EQ(reread.Table().Records.size(), 1u);
    EXPECT_EQ(reread.Table().Records[0], core_.Table().Records[0]);
    EXPECT_EQ(reread.Table().Records[0].Start, "01/05/2004 13:00:00");
}

TEST_F(AppCoreTest, OpenSavesTheCurrentFileAndSetsTheCaption) {
    Start({{"1", GroupKeys("ASCII", folder_.File("1.txt"), {"A.Stage"})}});
    ExportNow("1");
    const std::string other = folder_.File("other.NFG");
    WriteFileText(other,
                  GroupsText({{"Two", GroupKeys("EXCEL", "2.txt", {"B.Flow"},
                                                {{"Enable", "YES"}, {"TypeInterval", "3"}})}}));
    core_.OpenSettingsFile(other);
    EXPECT_NE(ReadFileText(settings_).find("Start=01/05/2004 13:00:00\r\n"), std::string::npos);
    EXPECT_EQ(core_.SettingsFile(), other);
    EXPECT_EQ(core_.Table().Names, std::vector<std::string>{"Two"});
    EXPECT_EQ(core_.Table().Sections, std::vector<std::string>{"Pollgroup:Two"});
    EXPECT_EQ(core_.Scheduler().PollGroupText(), "Two");
    EXPECT_EQ(core_.Scheduler().PollTimeText(), "01/06/2004 00:00:00");
    EXPECT_EQ(core_.Caption(), "ZU Rarezi - " + other);
    EXPECT_EQ(observer_.captions, 1);
}

// The home folder's own ZURarezi.NFG, not the one in Tools/, is the file
// whose caption is the plain title.
TEST_F(AppCoreTest, CaptionOfTheHomeFolderSettingsFile) {
    // Without a stored home folder the current one is the home folder.
    TempFolder current;
    const fs::path previous = fs::current_path();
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
    WriteFileText(folder_.File("a file"), "");
    Start({{"1", GroupKeys("ASCII", folder_.File("a file/1.txt"), {"A.Stage"})}});
    ExportNow("1");
    EXPECT_EQ(Count("Error 1303: PollGroup 1: Unable to open Output File"), 1);
    EXPECT_EQ(core_.Table().Records[0].Start, "01/05/2004 10:00:00");
}

TEST_F(AppCoreTest, RunProgramsFollowTheExport) {
    const std::string script = folder_.File("copy.sh");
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

TEST_F(AppCoreTest, UnknownFormatRunsNothingButTheRunPrograms) {
    Start({{"1",
            GroupKeys("CSV", folder_.File("1.txt"), {"A.Stage"}, {{"Run", "/no/such/program"}})}});
    ExportNow("1");
    EXPECT_FALSE(fs::exists(folder_.File("1.txt")));
    EXPECT_FALSE(Posted("Data exported"));
    EXPECT_EQ(Count("Error 1305: PollGroup 1: Failed to run \"/no/such/program\""), 1);
}

TEST_F(AppCoreTest, DetailLevelDecidesWhatTheExportPosts) {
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
    EXPECT_NE(ReadFileText(folder_.File("s.txt")).find(".A NVA "), std::string::npos);
    EXPECT_EQ(core_.Table().Records[0].Start, "01/05/2004 13:00:00");
}

} // namespace
