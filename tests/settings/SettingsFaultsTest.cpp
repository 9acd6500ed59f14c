// Settings files that are damaged or written by hand: what loads, what is
// warned about, and that no save loses what the file held.

#include "settings/GroupStore.h"
#include "settings/IniSetup.h"
#include "settings/PollGroupTable.h"

#include "tests/settings/SettingsTestData.h"
#include "tests/testkit/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::string Bom = "\xEF\xBB\xBF";

class SettingsFaults : public ::testing::Test {
  protected:
    // Writes the file (a missing one for nullptr) and loads it.
    bool Load(const std::string* text) {
        if (text == nullptr)
            std::filesystem::remove(path);
        else
            WriteBytes(path, *text);
        table = TPollGroupTable{};
        store = TGroupStore{};
        return LoadPollGroups(setup, store, path, table);
    }
    bool Load(const std::string& text) { return Load(&text); }

    TempFolder folder;
    std::string path = folder.File("ZURarezi.NFG");
    TIniSetup setup;
    TGroupStore store;
    TPollGroupTable table;
};

struct FileCase {
    std::string name;
    // Null for a file that does not exist.
    const std::string* file;
    std::vector<std::string> names;
    // Empty when the group list loads.
    std::string failure;
    std::vector<std::string> warnings;
};

TEST_F(SettingsFaults, WhatAFileLoads) {
    const std::string twoGroups = CrLf({"[Pollgroup:1]", "Enable=YES", "[Pollgroup:2]", ""});
    const std::string bom =
        Bom + CrLf({"[Export]", "TotalPollGroups=2", "PollGroups=1,2"}) + twoGroups;
    const std::string typo =
        CrLf({"[Export", "TotalPollGroups=2", "PollGroups=1,2", ""}) + twoGroups;
    const std::string noExport =
        CrLf({"[Primary Database Settings]", "ODBC Username=u"}) + twoGroups;
    const std::string empty;
    const std::string blankLines = "\r\n \r\n";
    const std::string databaseOnly =
        CrLf({"[Primary Database Settings]", "ODBC Data Source=Main", "[Site Notes]", "free text"});
    const std::string commentsOnly = CrLf({"; settings of the river office"});
    const std::string strayLine =
        CrLf({"stray", "[Export]", "TotalPollGroups=2", "PollGroups=1,2"}) + twoGroups;
    const std::string twice =
        CrLf({"[Export]", "TotalPollGroups=3", "PollGroups=1,2,1"}) + twoGroups;
    const std::string twiceInCase = CrLf({"[Export]", "TotalPollGroups=4", "PollGroups=A,b,a,1",
                                          "[Pollgroup:a]", "[Pollgroup:B]", "[Pollgroup:1]"});
    const std::string countNoNumber =
        CrLf({"[Export]", "TotalPollGroups=many", "PollGroups=2,1"}) + twoGroups;
    const std::vector<FileCase> cases = {
        {"byte order mark", &bom, {"1", "2"}, "", {}},
        {"\"[Export\" on the first line",
         &typo,
         {},
         "\"" + path +
             "\" has no [Export] section: \"[Export\" stands before the first section heading; "
             "the file is left as it is",
         {}},
        {"group sections without an Export section",
         &noExport,
         {},
         "\"" + path +
             "\" has no [Export] section to list its poll groups (such as [Pollgroup:1]); the file "
             "is left as it is",
         {}},
        {"missing file", nullptr, {}, "", {}},
        {"empty file", &empty, {}, "", {}},
        {"blank lines only", &blankLines, {}, "", {}},
        // What a first login writes before any group is made.
        {"database settings only", &databaseOnly, {}, "", {}},
        {"comments only", &commentsOnly, {}, "", {}},
        {"a stray line before the Export section", &strayLine, {"1", "2"}, "", {}},
        {"a group named twice",
         &twice,
         {"1", "2"},
         "",
         {"PollGroup 1: \"PollGroups\" is \"1,2,1\", which names the group twice; the second "
          "(\"1\") is left out"}},
        {"a group named twice in another letter case",
         &twiceInCase,
         {"A", "b", "1"},
         "",
         {"PollGroup A: \"PollGroups\" is \"A,b,a,1\", which names the group twice; the second "
          "(\"a\") is left out"}},
        {"a count that is no number",
         &countNoNumber,
         {"2", "1"},
         "",
         {"Export: \"TotalPollGroups\" is \"many\", not a whole number; 2, the number of names "
          "in \"PollGroups\", is used"}},
    };
    for (const FileCase& c : cases) {
        EXPECT_EQ(Load(c.file), c.failure.empty()) << c.name;
        EXPECT_EQ(setup.FailureReason(), c.failure) << c.name;
        EXPECT_EQ(table.Names, c.names) << c.name;
        EXPECT_EQ(table.ExportRecord.TotalPollGroups, static_cast<int32_t>(c.names.size()))
            << c.name;
        EXPECT_EQ(store.GroupCount(), static_cast<int>(c.names.size())) << c.name;
        std::vector<std::string> warnings;
        for (const TSettingsWarning& warning : table.Warnings)
            warnings.push_back(warning.Message());
        EXPECT_EQ(warnings, c.warnings) << c.name;
    }
}

struct BadValueCase {
    std::string key;
    std::string value;
    std::string format;
    // What is used instead, as the warning names it after "is".
    std::string consequence;
    // True when the loaded group holds the stand-in.
    std::function<bool(const TIniRecord&, TGroupStore&)> check;
};

// Every whole-number, duration and boolean key of a group, with a value that
// does not read: the stand-in is used, the warning names group, key and text,
// and the keys after it are still read.
TEST_F(SettingsFaults, ValuesThatDoNotReadAreWarnedAbout) {
    using R = const TIniRecord&;
    using S = TGroupStore&;
    std::vector<BadValueCase> cases = {
        {"RightDigits", "two", "SHEF", "not a whole number; 2 is used",
         [](R, S s) { return s.GetShefOptions(0).RightDigits == 2; }},
        {"BlankNum", "", "ASCII", "not a whole number; 0 is used",
         [](R, S s) { return s.GetAsciiOptions(0, "ASCII").BlankNum == 0; }},
        {"TotalSites", "x", "ASCII",
         "not a whole number; 2, the highest site number in \"POLL\", is used",
         [](R r, S s) { return r.TotalSites == 2 && s.GetSiteList(0)->size() == 3; }},
        {"TotalSites", "1", "ASCII", "below the site numbers in \"POLL\"; 2 is used",
         [](R r, S) { return r.TotalSites == 2; }},
        {"TotalSites", "3", "ASCII", "above the site numbers in \"POLL\"; 2 is used",
         [](R r, S s) { return r.TotalSites == 2 && s.GetSiteList(0)->size() == 3; }},
        {"POLL", "1,x,2", "ASCII",
         "in which \"x\" is not a site number; the entries of \"POLLx\" are not exported",
         [](R r, S s) { return r.TotalSites == 2 && s.GetSiteList(0)->size() == 3; }},
        {"TypeInterval", "x", "ASCII", "not a whole number; 3 (daily) is used",
         [](R r, S) { return r.TypeInterval == 3; }},
        {"Interval", "soon", "ASCII", "neither seconds nor a duration hh:mm:ss; 0 is used",
         [](R r, S) { return r.Interval == 0 && r.TypeInterval == 6; }},
        {"TimeBoundary", "end", "ASCII", "not a whole number; 0 is used",
         [](R r, S) { return r.TimeBoundary == 0; }},
        {"SettleTime", "-00:10:00", "ASCII", "a negative duration; 00:00:00 is used",
         [](R r, S) { return r.SettleTime == 0; }},
    };
    for (const char* key : {"BaseTime", "DataInterval", "DataOffset", "SettleTime"}) {
        cases.push_back(
            {key, "5", "ASCII", "not a duration hh:mm:ss; 00:00:00 is used", [key](R r, S) {
                 const std::string k = key;
                 return (k == "BaseTime"       ? r.BaseTime
                         : k == "DataInterval" ? r.DataInterval
                         : k == "SettleTime"   ? r.SettleTime
                                               : r.DataOffset) == 0;
             }});
    }
    const std::vector<std::pair<const char*, bool TIniRecord::*>> groupFlags = {
        {"AlignData", &TIniRecord::AlignData},
        {"Use24Hour", &TIniRecord::Use24Hour},
        {"AddMissingRecords", &TIniRecord::AddMissingRecords},
        {"Enable", &TIniRecord::Enable},
        {"SkipTimeUpdate", &TIniRecord::SkipTimeUpdate},
        {"AppendFile", &TIniRecord::AppendFile},
        {"AllData", &TIniRecord::AllData}};
    for (const auto& [key, field] : groupFlags) {
        const bool standIn = GroupDefaults().*field;
        cases.push_back(
            {key, "maybe", "ASCII",
             std::string("neither YES nor NO; ") + (standIn ? "YES" : "NO") + " is used",
             [field, standIn](R r, S) { return r.*field == standIn; }});
    }
    std::vector<std::pair<const char*, bool TASCIIRec::*>> asciiFlags = {
        {"OutputHeader", &TASCIIRec::OutputHeader}, {"HeaderText", &TASCIIRec::HeaderText},
        {"PollHeader", &TASCIIRec::PollHeader},     {"HeaderFirst", &TASCIIRec::HeaderFirst},
        {"CustomHeader", &TASCIIRec::CustomHeader}, {"Extra", &TASCIIRec::Extra},
        {"DateTimeOne", &TASCIIRec::DateTimeOne}};
    for (const THeaderFlag& flag : HeaderFlags)
        asciiFlags.emplace_back(flag.key, flag.field);
    for (const auto& [key, field] : asciiFlags) {
        const bool standIn = AsciiDefaults().*field;
        cases.push_back(
            {key, "", "ASCII",
             std::string("neither YES nor NO; ") + (standIn ? "YES" : "NO") + " is used",
             [field, standIn](R, S s) { return s.GetAsciiOptions(0, "ASCII").*field == standIn; }});
    }
    for (const auto& [key, field] : std::vector<std::pair<const char*, bool TShefRec::*>>{
             {"Metric", &TShefRec::Metric}, {"CustomHeader", &TShefRec::CustomHeader}}) {
        cases.push_back({key, "1", "SHEF", "neither YES nor NO; NO is used",
                         [field](R, S s) { return !(s.GetShefOptions(0).*field); }});
    }

    for (const BadValueCase& c : cases) {
        // The bad key stands first; every key after it must still be read.
        std::string section = CrLf({"[Pollgroup:3]", c.key + "=" + c.value});
        for (const std::string& line :
             {"Format=" + c.format, std::string("POLL=1,2"), std::string("POLL1=A.a,A.b"),
              std::string("POLL2=B.c"), std::string("Run=after"),
              std::string("CustomText2=after")}) {
            if (!line.starts_with(c.key + "="))
                section += line + "\r\n";
        }
        const std::string name = c.key + "=" + c.value;
        ASSERT_TRUE(Load(CrLf({"[Export]", "TotalPollGroups=1", "PollGroups=3"}) + section))
            << name;
        ASSERT_EQ(table.Records.size(), 1u) << name;
        EXPECT_TRUE(c.check(table.Records[0], store)) << name;
        EXPECT_EQ(table.Records[0].Run, "after") << name;
        const std::string text2 = c.format == "SHEF"
                                      ? store.GetShefOptions(0).CustomText2
                                      : store.GetAsciiOptions(0, "ASCII").CustomText2;
        EXPECT_EQ(text2, "after") << name;
        ASSERT_EQ(table.Warnings.size(), 1u) << name;
        EXPECT_EQ(table.Warnings[0], (TSettingsWarning{"3", c.key, c.value, c.consequence}))
            << name;
        EXPECT_EQ(table.Warnings[0].Message(),
                  "PollGroup 3: \"" + c.key + "\" is \"" + c.value + "\", " + c.consequence)
            << name;
    }

    // A value that reads, in any letter case, is no warning.
    ASSERT_TRUE(Load(CrLf({"[Export]", "TotalPollGroups=1", "PollGroups=3", "[Pollgroup:3]",
                           "Enable=yes", "AllData=No", "RightDigits=-1", "BaseTime=-01:00:00",
                           "TotalSites=2", "POLL=1,2", "TimeBoundary=2"})));
    EXPECT_TRUE(table.Warnings.empty());
}

TEST_F(SettingsFaults, SitesOfABadCountAreSavedAgain) {
    ASSERT_TRUE(Load(CrLf({"[Export]", "TotalPollGroups=1", "PollGroups=1", "[Pollgroup:1]",
                           "TotalSites=x", "POLL=1,2", "POLL1=A.a", "POLL2=B.b"})));
    ASSERT_TRUE(store.SaveAllGroups(setup, path, table.ExportRecord, table.Sections));
    ASSERT_TRUE(Load(ReadBytes(path)));
    EXPECT_EQ(*table.SiteLists[0], (TSiteList{{1, "A", "a"}, {2, "B", "b"}}));
    EXPECT_TRUE(table.Warnings.empty());
}

// A count far above the sites listed once made every save write a key for
// each number up to it, after building them all in memory.
TEST_F(SettingsFaults, CountAboveTheSitesListedIsNotSaved) {
    ASSERT_TRUE(Load(CrLf({"[Export]", "TotalPollGroups=1", "PollGroups=1", "[Pollgroup:1]",
                           "TotalSites=2000000000", "POLL=1,2", "POLL1=A.a", "POLL2=B.b"})));
    ASSERT_TRUE(store.SaveAllGroups(setup, path, table.ExportRecord, table.Sections));
    ASSERT_TRUE(Load(ReadBytes(path)));
    EXPECT_EQ(table.Records[0].TotalSites, 2);
    EXPECT_EQ(table.Records[0].Poll, "1,2");
    EXPECT_EQ(*table.SiteLists[0], (TSiteList{{1, "A", "a"}, {2, "B", "b"}}));
    EXPECT_TRUE(table.Warnings.empty());
}

TEST_F(SettingsFaults, OpenSettingsStartsTheWarningsAnew) {
    ASSERT_TRUE(Load(
        CrLf({"[Export]", "TotalPollGroups=1", "PollGroups=1", "[Pollgroup:1]", "Enable=sure"})));
    EXPECT_EQ(setup.Warnings().size(), 1u);
    ASSERT_TRUE(setup.OpenSettings(path));
    EXPECT_TRUE(setup.Warnings().empty());
}

// A file whose Export section was not read is never written back by the
// saves of groups or database settings, and the file keeps every byte.
TEST_F(SettingsFaults, FileWithoutItsExportSectionIsNeverWritten) {
    const std::vector<std::string> files = {
        CrLf({"[Export", "TotalPollGroups=1", "PollGroups=1", "", "[Pollgroup:1]", "Enable=YES"}),
        Bom + CrLf({"; a comment is no Export section", "[Pollgroup:1]", "Enable=YES"}),
        CrLf({"[Exports]", "TotalPollGroups=1", "PollGroups=1", "[Pollgroup:1]", "Enable=YES"}),
    };
    for (const std::string& file : files) {
        EXPECT_FALSE(Load(file)) << file;
        EXPECT_FALSE(setup.FailureReason().empty()) << file;
        EXPECT_TRUE(setup.IsOpen()) << file;
        EXPECT_FALSE(setup.FlushSettings()) << file;

        TGroupStore saving;
        saving.PutGroup(GroupDefaults(), 0);
        EXPECT_FALSE(saving.SaveAllGroups(setup, path, {1, "1"}, {"Pollgroup:1"})) << file;
        EXPECT_FALSE(saving.SaveAllGroups(setup, path, {0, ""}, {})) << file;

        ASSERT_TRUE(setup.OpenSettings(path));
        setup.WriteStart("Pollgroup:1", "Now");
        EXPECT_FALSE(setup.WriteDatabaseSettings(PrimaryDatabaseSection, {{UserNameKey, "u"}}))
            << file;
        EXPECT_FALSE(setup.FlushSettings()) << file;
        EXPECT_FALSE(setup.WriteDatabaseSettings(PrimaryDatabaseSection, {{UserNameKey, "u"}}))
            << file;
        EXPECT_EQ(ReadBytes(path), file);
    }
}

// The groups running keep their start times in such a file, so that their
// exports go on while the operator mends it; only the Start lines change. A
// group whose section is gone cannot keep its start: nothing is written.
TEST_F(SettingsFaults, StartTimesGoIntoAFileWhoseGroupListDoesNotRead) {
    const std::string broken =
        CrLf({"[Export", "TotalPollGroups=2", "PollGroups=1,2", "", "[Pollgroup:1]", "Enable=YES",
              "Start=Yesterday", "", "[Pollgroup:2]", "Enable=NO", ""});
    TPollGroupTable running;
    running.Sections = {"Pollgroup:1", "Pollgroup:2"};
    running.Records = {GroupDefaults(), GroupDefaults()};
    running.Records[0].Start = "01/05/2004 13:00:00";
    running.Records[1].Start = "01/05/2004 14:00:00";
    EXPECT_FALSE(Load(broken));
    std::string reason;
    ASSERT_TRUE(WriteStartTimes(setup, running, &reason)) << reason;
    std::string expected = broken;
    expected.replace(expected.find("Start=Yesterday"), 15, "Start=01/05/2004 13:00:00");
    expected.replace(expected.find("Enable=NO\r\n"), 11,
                     "Enable=NO\r\nStart=01/05/2004 14:00:00\r\n");
    EXPECT_EQ(ReadBytes(path), expected);

    running.Sections[1] = "Pollgroup:3";
    EXPECT_FALSE(Load(broken));
    EXPECT_FALSE(WriteStartTimes(setup, running, &reason));
    EXPECT_NE(reason.find("has no [Export] section"), std::string::npos) << reason;
    EXPECT_NE(reason.find("it has no [Pollgroup:3] section"), std::string::npos) << reason;
    EXPECT_EQ(ReadBytes(path), broken);
}

TEST_F(SettingsFaults, FirstLoginThenGroupsMakeANewFile) {
    ASSERT_TRUE(Load(nullptr));
    ASSERT_TRUE(setup.WriteDatabaseSettings(PrimaryDatabaseSection, {{UserNameKey, "u"}}));
    ASSERT_TRUE(Load(ReadBytes(path)));
    TGroupStore saving;
    saving.PutGroup(GroupDefaults(), 0);
    ASSERT_TRUE(saving.SaveAllGroups(setup, path, {1, "1"}, {"Pollgroup:1"}));
    ASSERT_TRUE(Load(ReadBytes(path)));
    EXPECT_EQ(table.Names, std::vector<std::string>{"1"});
}

// What the program does not know survives a load and a save, in its place;
// what it writes is written as always.
TEST_F(SettingsFaults, CommentsAndUnknownKeysSurviveASave) {
    const std::string file = Bom + CrLf({"; ZURarezi settings of the river office",
                                         "",
                                         "[Export]",
                                         "; the groups in export order",
                                         "TotalPollGroups=1",
                                         "PollGroups=Levels",
                                         "",
                                         "[Primary Database Settings]",
                                         "ODBC Data Source=Main",
                                         "; read-only account",
                                         "ODBC Username=reader",
                                         "",
                                         "[Pollgroup:Levels]",
                                         "; exported for the flood office, ask Jo before changing",
                                         "BaseTime=00:00:00",
                                         "Interval=0",
                                         "TypeInterval=0",
                                         "DataInterval=00:00:00",
                                         "DataOffset=00:00:00",
                                         "Enable=YES",
                                         "Stop=Now",
                                         "; the share is mounted at boot",
                                         "OutputFile=/share/levels.csv",
                                         "Contact=Jo 555-1234",
                                         "TotalSites=1",
                                         "Start=Yesterday",
                                         "POLL1=A.Stage",
                                         "POLL=1",
                                         "OutputHeader=YES",
                                         "; keep the site id column out",
                                         "OutputSiteID=NO",
                                         "Note=last line",
                                         ""});
    ASSERT_TRUE(Load(file));
    EXPECT_TRUE(table.Warnings.empty());
    ASSERT_TRUE(store.SaveAllGroups(setup, path, table.ExportRecord, table.Sections));
    EXPECT_EQ(ReadBytes(path), file);

    table.Records[0].Start = "01/02/2005 00:00:00";
    ASSERT_TRUE(WriteStartTimes(setup, table));
    std::string expected = file;
    expected.replace(expected.find("Start=Yesterday"), 15, "Start=01/02/2005 00:00:00");
    EXPECT_EQ(ReadBytes(path), expected);
}

} // namespace
