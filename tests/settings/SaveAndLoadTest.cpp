#include "settings/GroupStore.h"
#include "settings/IniSetup.h"
#include "settings/PollGroupTable.h"

#include "tests/settings/SettingsTestData.h"
#include "tests/testkit/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string DatabaseSections = CrLf(
    {"[Primary Database Settings]", "ODBC Data Source=NV Main", "ODBC Username=reader",
     "ODBC Password=q2VBa3tvhuF8HUwGBKMnp2ndGtRCh4g+JcDArcJB", "", "[Secondary Database Settings]",
     "ODBC Data Source=", "ODBC Username=backup", "ODBC Password=", "Use Second DB=YES", ""});
const std::string UnknownSection =
    CrLf({"[Site Notes]", "a line without an equals sign", "Key With Blanks=x = y", "Empty=", ""});

struct Group {
    std::string name;
    TIniRecord record;
    TSiteList sites;
    TASCIIRec ascii;
    TShefRec shef;
};

// One group of every format, each with settings away from the defaults.
std::vector<Group> EveryFormat() {
    std::vector<Group> groups;

    TIniRecord ascii = GroupDefaults();
    ascii.Enable = true;
    ascii.BaseTime = 600;
    ascii.TypeInterval = 0;
    ascii.DataInterval = 900;
    ascii.SettleTime = 600;
    ascii.Start = "01/02/2005 00:00:00";
    ascii.OutputFile = "/data/out/stage%Y%m%d.csv";
    ascii.AddMissingRecords = true;
    ascii.MissingData = "M";
    ascii.Use24Hour = true;
    ascii.TimeBoundary = 1;
    ascii.TotalSites = 2;
    ascii.Poll = "1,2";
    TASCIIRec asciiOptions = AsciiDefaults();
    asciiOptions.Separator = "BLANK";
    asciiOptions.BlankNum = 2;
    asciiOptions.HeaderPos = "ALWAYS";
    asciiOptions.OutputLatitude = true;
    asciiOptions.OutputSiteID = false;
    asciiOptions.CustomText1 = "Stage export";
    groups.push_back({"1",
                      ascii,
                      {{1, "A", "Stage"}, {2, "B", "Rain"}, {1, "A", "Rain"}, {2, "B", ""}},
                      asciiOptions,
                      ShefDefaults()});

    TIniRecord excel = GroupDefaults();
    excel.Format = "EXCEL";
    excel.DataTable = "NV_PPDATA1";
    excel.Interval = 5400;
    excel.AppendFile = false;
    excel.TotalSites = 1;
    excel.Poll = "1";
    TASCIIRec excelOptions = AsciiDefaults();
    excelOptions.Separator = "\t";
    excelOptions.HeaderText = true;
    excelOptions.DateTimeOne = true;
    groups.push_back({"Daily sheet", excel, {{1, "C", "Flow"}}, excelOptions, ShefDefaults()});

    TIniRecord mike = GroupDefaults();
    mike.Format = "MIKE11";
    mike.TypeInterval = 3;
    mike.Stop = "TODAY";
    mike.Run = "/usr/local/bin/mike-import \"run 1\"";
    mike.TotalSites = 1;
    mike.Poll = "1";
    TASCIIRec mikeOptions = AsciiDefaults();
    mikeOptions.Separator = "\t";
    mikeOptions.DateFormat = "YYYY-MM-DD";
    mikeOptions.DateTimeOne = true;
    mikeOptions.CustomHeader = true;
    mikeOptions.CustomText2 = "m2";
    groups.push_back({"3", mike, {{1, "D", "Level"}}, mikeOptions, ShefDefaults()});

    TIniRecord shef = GroupDefaults();
    shef.Format = "SHEF";
    shef.SkipTimeUpdate = true;
    shef.AllData = false;
    shef.AlignData = false;
    shef.TotalSites = 0;
    TShefRec shefOptions = ShefDefaults();
    shefOptions.SHEFFormat = ".E";
    shefOptions.RightDigits = 3;
    shefOptions.Metric = true;
    shefOptions.CustomHeader = true;
    shefOptions.CustomText1 = ":SHEF";
    groups.push_back({"4", shef, {}, AsciiDefaults(), shefOptions});
    return groups;
}

class SaveAndLoad : public ::testing::Test {
  protected:
    // Puts the groups into the store as the editor does and saves them.
    bool Save(const std::vector<Group>& groups, TGroupStore& into) {
        TExportIniRec exportRecord{static_cast<int32_t>(groups.size()), ""};
        std::vector<std::string> sections;
        for (size_t i = 0; i < groups.size(); ++i) {
            const int index = static_cast<int>(i);
            const Group& group = groups[i];
            exportRecord.PollGroups += (i == 0 ? "" : ",") + group.name;
            sections.push_back("Pollgroup:" + group.name);
            into.PutGroup(group.record, index);
            into.PutSiteList(std::make_shared<TSiteList>(group.sites), index);
            into.PutAsciiOptions(group.ascii, index, group.record.Format);
            into.PutShefOptions(group.shef, index);
        }
        return into.SaveAllGroups(setup, path, exportRecord, sections);
    }

    TempFolder folder;
    std::string path = folder.File("ZURarezi.NFG");
    TIniSetup setup;
    TGroupStore store;
};

TEST_F(SaveAndLoad, RoundTripOfEveryFormat) {
    WriteBytes(path, DatabaseSections + UnknownSection);
    const std::vector<Group> groups = EveryFormat();
    ASSERT_TRUE(Save(groups, store));
    const std::string saved = ReadBytes(path);
    EXPECT_EQ(saved.substr(0, DatabaseSections.size() + UnknownSection.size()),
              DatabaseSections + UnknownSection);

    TIniSetup reader;
    TGroupStore loaded;
    TPollGroupTable table;
    ASSERT_TRUE(LoadPollGroups(reader, loaded, path, table));
    EXPECT_TRUE(reader.IsOpen());
    ASSERT_EQ(table.ExportRecord, (TExportIniRec{4, "1,Daily sheet,3,4"}));
    ASSERT_EQ(table.Names, (std::vector<std::string>{"1", "Daily sheet", "3", "4"}));
    ASSERT_EQ(table.Records.size(), groups.size());
    ASSERT_EQ(table.SiteLists.size(), groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        const int index = static_cast<int>(i);
        const Group& group = groups[i];
        EXPECT_EQ(table.Sections[i], "Pollgroup:" + group.name);
        EXPECT_EQ(table.Records[i], group.record) << group.name;
        EXPECT_EQ(loaded.GetGroup(index), group.record) << group.name;
        EXPECT_EQ(loaded.GetSiteList(index), table.SiteLists[i]) << group.name;
        EXPECT_EQ(loaded.GetAsciiOptions(index, group.record.Format),
                  store.GetAsciiOptions(index, group.record.Format))
            << group.name;
        EXPECT_EQ(loaded.GetShefOptions(index), store.GetShefOptions(index)) << group.name;
    }
    // Site lists come back grouped by site number.
    EXPECT_EQ(*table.SiteLists[0],
              (TSiteList{{1, "A", "Stage"}, {1, "A", "Rain"}, {2, "B", "Rain"}, {2, "B", ""}}));
    EXPECT_EQ(*table.SiteLists[1], groups[1].sites);
    EXPECT_TRUE(table.SiteLists[3]->empty());
    // The option slots of the other format hold what a section without their
    // keys reads as.
    EXPECT_EQ(loaded.GetShefOptions(0), ShefDefaults());
    EXPECT_EQ(loaded.GetAsciiOptions(3, "SHEF"), AsciiDefaults());

    EXPECT_TRUE(table.Warnings.empty());
    // Saving what was loaded writes the same bytes.
    ASSERT_TRUE(loaded.SaveAllGroups(reader, path, table.ExportRecord, table.Sections));
    EXPECT_EQ(ReadBytes(path), saved);
}

TEST_F(SaveAndLoad, SavedSectionsFollowAllOthers) {
    WriteBytes(path, CrLf({"[Export]", "TotalPollGroups=9", "Comment=kept", "", "[Pollgroup:4]",
                           "Enable=YES", "Old=kept 4", ""}) +
                         DatabaseSections + CrLf({"[Pollgroup:Retired]", "Enable=YES", ""}) +
                         UnknownSection + CrLf({"[pollgroup:1]", "Old=kept 1", ""}));
    std::vector<Group> groups = EveryFormat();
    ASSERT_TRUE(Save(groups, store));
    const std::string text = ReadBytes(path);
    const std::string expectedStart =
        CrLf(
            {"[Export]", "TotalPollGroups=4", "Comment=kept", "PollGroups=1,Daily sheet,3,4", ""}) +
        DatabaseSections + CrLf({"[Pollgroup:Retired]", "Enable=YES", ""}) + UnknownSection;
    ASSERT_EQ(text.substr(0, expectedStart.size()), expectedStart);
    std::vector<size_t> positions;
    for (const Group& group : groups)
        positions.push_back(text.find("[Pollgroup:" + group.name + "]\r\n"));
    for (size_t i = 0; i < positions.size(); ++i) {
        EXPECT_NE(positions[i], std::string::npos);
        if (i > 0) {
            EXPECT_GT(positions[i], positions[i - 1]);
        }
    }
    // Keys the program does not know stay in their group's section.
    EXPECT_NE(text.find(CrLf({"[Pollgroup:1]", "Old=kept 1"}) + "BaseTime="), std::string::npos);
    EXPECT_NE(text.find(CrLf({"CustomText1=:SHEF", "Old=kept 4", ""})), std::string::npos);
    EXPECT_EQ(text.find("[pollgroup:1]"), std::string::npos);
}

TEST_F(SaveAndLoad, DefaultGroupIsSavedWithItsFewKeys) {
    Group group{"1", GroupDefaults(), {}, AsciiDefaults(), {}};
    ASSERT_TRUE(Save({group}, store));
    EXPECT_EQ(ReadBytes(path),
              CrLf({"[Export]", "TotalPollGroups=1", "PollGroups=1", "", "[Pollgroup:1]",
                    "BaseTime=00:00:00", "Interval=0", "TypeInterval=6", "DataInterval=00:00:00",
                    "DataOffset=00:00:00", "Enable=NO", "Stop=Now", "TotalSites=0",
                    "Start=Yesterday", "POLL=", "OutputHeader=YES", ""}));
}

TEST_F(SaveAndLoad, ForcedFormatValuesAreSaved) {
    std::vector<Group> groups(2);
    groups[0] = {"1", GroupDefaults(), {}, AsciiDefaults(), {}};
    groups[0].record.Format = "MIKE11";
    groups[1] = {"2", GroupDefaults(), {}, AsciiDefaults(), {}};
    groups[1].record.Format = "EXCEL";
    groups[1].ascii.Separator = ",";
    TGroupStore saving;
    TExportIniRec exportRecord{2, "1,2"};
    for (int i = 0; i < 2; ++i) {
        saving.PutGroup(groups[i].record, i);
        // Stored as if the options were never forced.
        saving.PutAsciiOptions(groups[i].ascii, i, "ASCII");
    }
    ASSERT_TRUE(saving.SaveAllGroups(setup, path, exportRecord, {"Pollgroup:1", "Pollgroup:2"}));
    const std::string text = ReadBytes(path);
    EXPECT_NE(text.find(CrLf({"Format=MIKE11"})), std::string::npos);
    EXPECT_NE(
        text.find(CrLf({"POLL=", "OutputHeader=YES", "CustomHeader=YES", "DateFormat=YYYY-MM-DD",
                        "DateTimeOne=YES", "Separator=TAB", "", "[Pollgroup:2]"})),
        std::string::npos);
    EXPECT_NE(text.find(CrLf({"POLL=", "OutputHeader=YES", "Separator=TAB", ""})),
              std::string::npos);
}

TEST_F(SaveAndLoad, SaveReadsTheFileAgainFirst) {
    WriteBytes(path, CrLf({"[Export]", "TotalPollGroups=0", ""}));
    ASSERT_TRUE(setup.OpenSettings(path));
    setup.WriteStart("Pollgroup:Unsaved", "Now");
    WriteBytes(path, CrLf({"[Export]", "TotalPollGroups=0", "", "[Added Elsewhere]", "k=v", ""}));
    ASSERT_TRUE(store.SaveAllGroups(setup, path, {0, ""}, {}));
    EXPECT_FALSE(setup.IsOpen());
    EXPECT_EQ(ReadBytes(path),
              CrLf({"[Export]", "TotalPollGroups=0", "", "[Added Elsewhere]", "k=v", ""}));
}

TEST_F(SaveAndLoad, NoGroupsLeavesTheExportSection) {
    const std::string before = CrLf(
        {"[Export]", "TotalPollGroups=2", "PollGroups=1,2", "", "[Pollgroup:1]", "Enable=YES", ""});
    WriteBytes(path, before);
    ASSERT_TRUE(store.SaveAllGroups(setup, path, {0, ""}, {}));
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(SaveAndLoad, SaveThatCannotWriteLeavesTheFile) {
    WriteBytes(path, DatabaseSections);
    const std::vector<std::string> sections = {"Pollgroup:1", "Pollgroup:2"};
    store.PutGroup(GroupDefaults(), 0);
    store.PutGroup(GroupDefaults(), 1);
    EXPECT_FALSE(store.SaveAllGroups(setup, path + "/below", {2, "1,2"}, sections));
    EXPECT_FALSE(store.SaveAllGroups(setup, folder.Path(), {2, "1,2"}, sections));
    EXPECT_EQ(ReadBytes(path), DatabaseSections);
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path()));
}

TEST_F(SaveAndLoad, MissingSectionNameFailsButSavesTheOthers) {
    WriteBytes(path, DatabaseSections);
    store.PutGroup(GroupDefaults(), 0);
    store.PutGroup(GroupDefaults(), 1);
    EXPECT_FALSE(store.SaveAllGroups(setup, path, {2, "1,2"}, {"Pollgroup:1"}));
    const std::string text = ReadBytes(path);
    EXPECT_NE(text.find("[Pollgroup:1]"), std::string::npos);
    EXPECT_EQ(text.find("[Pollgroup:2]"), std::string::npos);
}

// The save must fail after its temporary file is written and leave the old
// file as it was. The old file is writable in place, so a save that wrote it
// in place would change it. As root the rename is refused by a sticky folder
// to an unprivileged user; otherwise a read-only folder refuses the save.
TEST_F(SaveAndLoad, InterruptedSaveLeavesTheOldFile) {
    const std::filesystem::path shared = std::filesystem::path(folder.Path()) / "shared";
    std::filesystem::create_directory(shared);
    path = (shared / "ZURarezi.NFG").string();
    WriteBytes(path, DatabaseSections);
    ASSERT_TRUE(Save(EveryFormat(), store));
    const std::string before = ReadBytes(path);
    std::filesystem::permissions(path, static_cast<std::filesystem::perms>(0666));
    std::vector<Group> changed = EveryFormat();
    changed[0].record.Start = "Now";

    bool saved = true;
    if (::geteuid() == 0) {
        std::filesystem::permissions(folder.Path(), static_cast<std::filesystem::perms>(0755));
        std::filesystem::permissions(shared, static_cast<std::filesystem::perms>(01777));
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(2);
            TGroupStore childStore;
            ::_exit(Save(changed, childStore) ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 2) << "cannot drop privileges";
        saved = WEXITSTATUS(status) == 1;
    } else {
        std::filesystem::permissions(shared, static_cast<std::filesystem::perms>(0555));
        saved = Save(changed, store);
        std::filesystem::permissions(shared, static_cast<std::filesystem::perms>(0755));
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadBytes(path), before);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(shared))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"ZURarezi.NFG"}));
}

struct LoadCase {
    std::string name;
    std::string file;
    std::vector<std::string> names;
};

TEST_F(SaveAndLoad, LoadTakesTheListedGroups) {
    const std::string three = CrLf({"[Pollgroup:1]", "Enable=YES", "[Pollgroup:2]", "Format=shef",
                                    "[Pollgroup:3]", "Format=Mike11"});
    const std::vector<LoadCase> cases = {
        {"only Export section", CrLf({"[Export]", "TotalPollGroups=0"}), {}},
        {"count below the list",
         CrLf({"[Export]", "TotalPollGroups=2", "PollGroups=1,2,3"}) + three,
         {"1", "2"}},
        {"listed group without section",
         CrLf({"[Export]", "TotalPollGroups=3", "PollGroups=1,X,3"}) + three,
         {"1", "3"}},
        {"missing file", "", {}},
    };
    for (const LoadCase& c : cases) {
        if (c.file.empty())
            std::filesystem::remove(path);
        else
            WriteBytes(path, c.file);
        TPollGroupTable table;
        table.Names = {"stale"};
        store.PutGroup(GroupDefaults(), 5);
        ASSERT_TRUE(LoadPollGroups(setup, store, path, table)) << c.name;
        EXPECT_EQ(table.Names, c.names) << c.name;
        EXPECT_EQ(table.ExportRecord.TotalPollGroups, static_cast<int32_t>(c.names.size()))
            << c.name;
        EXPECT_EQ(table.Records.size(), c.names.size()) << c.name;
        EXPECT_EQ(store.GroupCount(), static_cast<int>(c.names.size())) << c.name;
    }
}

TEST_F(SaveAndLoad, LoadOfAnOnlyEnabledGroup) {
    WriteBytes(path, CrLf({"[Export]", "TotalPollGroups=1", "PollGroups=7", "", "[pollgroup:7]",
                           "enable=yes", ""}));
    TPollGroupTable table;
    ASSERT_TRUE(LoadPollGroups(setup, store, path, table));
    TIniRecord expected = GroupDefaults();
    expected.Enable = true;
    ASSERT_EQ(table.Records.size(), 1u);
    EXPECT_EQ(table.Records[0], expected);
    EXPECT_TRUE(table.SiteLists[0]->empty());
    EXPECT_EQ(store.GetAsciiOptions(0, "ASCII"), AsciiDefaults());
}

TEST_F(SaveAndLoad, BadOptionsTakeTheirDefaultAndLoadGoesOn) {
    WriteBytes(path, CrLf({"[Export]", "TotalPollGroups=2", "PollGroups=1,2", "[Pollgroup:1]",
                           "OutputHeader=NO", "BlankNum=x", "[Pollgroup:2]", "Format=SHEF",
                           "RightDigits=x", "SHEFFormat=.E", ""}));
    TPollGroupTable table;
    ASSERT_TRUE(LoadPollGroups(setup, store, path, table));
    EXPECT_EQ(table.Records.size(), 2u);
    TASCIIRec ascii = AsciiDefaults();
    ascii.OutputHeader = false;
    EXPECT_EQ(store.GetAsciiOptions(0, "ASCII"), ascii);
    TShefRec shef = ShefDefaults();
    shef.SHEFFormat = ".E";
    EXPECT_EQ(store.GetShefOptions(1), shef);
    EXPECT_EQ(table.Warnings, (std::vector<TSettingsWarning>{
                                  {"1", "BlankNum", "x", "not a whole number; 0 is used"},
                                  {"2", "RightDigits", "x", "not a whole number; 2 is used"}}));
}

TEST_F(SaveAndLoad, UnreadableFileLoadsNothing) {
    TPollGroupTable table;
    EXPECT_FALSE(LoadPollGroups(setup, store, folder.Path(), table));
    EXPECT_FALSE(setup.IsOpen());
    EXPECT_TRUE(table.Names.empty());
}

TEST_F(SaveAndLoad, StartTimesOnlyChangeStart) {
    WriteBytes(path, DatabaseSections);
    ASSERT_TRUE(Save(EveryFormat(), store));
    TPollGroupTable table;
    ASSERT_TRUE(LoadPollGroups(setup, store, path, table));
    const std::string before = ReadBytes(path);
    table.Records[1].Start = "02/03/2005 04:05:06";
    table.Records[1].Stop = "not written";
    ASSERT_TRUE(WriteStartTimes(setup, table));
    EXPECT_FALSE(setup.IsOpen());
    std::string expected = before;
    const std::string section = "[Pollgroup:Daily sheet]\r\n";
    const size_t start = expected.find("Start=Yesterday", expected.find(section));
    ASSERT_NE(start, std::string::npos);
    expected.replace(start, std::string("Start=Yesterday").size(), "Start=02/03/2005 04:05:06");
    EXPECT_EQ(ReadBytes(path), expected);
}

TEST_F(SaveAndLoad, HundredsOfGroups) {
    std::vector<Group> groups;
    for (int i = 0; i < 400; ++i) {
        Group group{std::to_string(i + 1), GroupDefaults(), {}, AsciiDefaults(), {}};
        group.record.TotalSites = 60;
        for (int n = 1; n <= 60; ++n) {
            // Built piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "S" + number.
            std::string site(1, 'S');
            site += std::to_string(n);
            group.sites.push_back({n, site, "Stage"});
            group.sites.push_back({n, site, "Rain"});
            if (n > 1)
                group.record.Poll += ',';
            group.record.Poll += std::to_string(n);
        }
        groups.push_back(std::move(group));
    }
    ASSERT_TRUE(Save(groups, store));
    TPollGroupTable table;
    ASSERT_TRUE(LoadPollGroups(setup, store, path, table));
    ASSERT_EQ(table.Records.size(), groups.size());
    for (size_t i = 0; i < groups.size(); i += 57) {
        EXPECT_EQ(table.Records[i], groups[i].record);
        EXPECT_EQ(*table.SiteLists[i], groups[i].sites);
    }
}

} // namespace
