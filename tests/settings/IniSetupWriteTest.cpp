/*
 * Tests the writing side of TIniSetup by comparing whole saved files. Written puts starting text
 * on disk, opens it, runs the writes, flushes and returns the bytes. The cases show which keys the
 * group, sites, ASCII and SHEF writers emit and in what order. Some keys are written every time,
 * and others are left out when they equal their default, with texts compared case-blind. A
 * rewritten group section moves to the end under the writer's spelling, keeping its comments and
 * unknown keys in place. Writes made without an open copy never reach the file.
 */
#include "settings/GroupStore.h"
#include "settings/IniSetup.h"

#include "tests/settings/SettingsTestData.h"
#include "tests/testkit/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class IniSetupWrite : public ::testing::Test {
  protected:
    // The file text after the writes, starting from the given file.
    std::string Written(const std::string& before, const std::function<void()>& writes) {
        WriteBytes(path, before);
        EXPECT_TRUE(setup.OpenSettings(path));
        writes();
        // The saved bytes are read only after FlushSettings. EXPECT is used rather than ASSERT
        // because ASSERT macros return void and cannot be used in a function returning a string.
        EXPECT_TRUE(setup.FlushSettings());
        return ReadBytes(path);
    }

    // Builds one section's expected text: the heading, the key lines, then the blank line the
    // writer puts after every section.
    static std::string Section(const std::string& name, std::initializer_list<std::string> keys) {
        return "[" + name + "]\r\n" + CrLf(keys) + "\r\n";
    }

    TempFolder folder;
    std::string path = folder.File("ZURarezi.NFG");
    TIniSetup setup;
    TGroupStore store;
};

struct GroupWriteCase {
    std::string name;
    std::function<void(TIniRecord&)> change;
    std::string expected;
};

TEST_F(IniSetupWrite, GroupKeysInOrderLeavingDefaultsOut) {
    auto section = [](std::initializer_list<std::string> keys) { return Section("G", keys); };
    // The defaults write nine keys in a fixed order and leave out the rest. Format and DataTable
    // match their defaults case-blind, so ascii and Nv_Data1 are still left out. With every field
    // changed, the expected list gives the full key order.
    const std::vector<GroupWriteCase> cases = {
        {"defaults", [](TIniRecord&) {},
         section({"BaseTime=00:00:00", "Interval=0", "TypeInterval=6", "DataInterval=00:00:00",
                  "DataOffset=00:00:00", "Enable=NO", "Stop=Now", "TotalSites=0",
                  "Start=Yesterday"})},
        {"defaults in other letter case",
         [](TIniRecord& r) {
             r.Format = "ascii";
             r.DataTable = "Nv_Data1";
         },
         section({"BaseTime=00:00:00", "Interval=0", "TypeInterval=6", "DataInterval=00:00:00",
                  "DataOffset=00:00:00", "Enable=NO", "Stop=Now", "TotalSites=0",
                  "Start=Yesterday"})},
        {"every key",
         [](TIniRecord& r) {
             r.Format = "SHEF";
             r.Enable = true;
             // 90000 seconds is written as 25:00:00 rather than wrapping at a day.
             r.BaseTime = 90000;
             r.TypeInterval = 6;
             r.Interval = 5400;
             r.DataInterval = 900;
             // A negative duration keeps its sign: -60 is written as -00:01:00.
             r.DataOffset = -60;
             r.SettleTime = 600;
             r.SkipTimeUpdate = true;
             r.Stop = "12/31/2004 13:45:00";
             r.Start = "LAST 6 HOURS";
             r.AppendFile = false;
             r.FilterFile = "/f/a.flt";
             r.OutputFile = "/out/%Y.txt";
             r.TotalSites = 2;
             // Poll is set, yet no POLL key appears in the expected section; that key comes from
             // WriteGroupSites.
             r.Poll = "1,2";
             r.AllData = false;
             r.Run = "notify done";
             r.AddMissingRecords = true;
             r.MissingData = "-999";
             r.DataTable = "NV_PPDATA1";
             r.AlignData = false;
             r.Use24Hour = true;
             r.TimeBoundary = 2;
         },
         section({"DataTable=NV_PPDATA1",
                  "Format=SHEF",
                  "BaseTime=25:00:00",
                  "Interval=5400",
                  "TypeInterval=6",
                  "DataInterval=00:15:00",
                  "DataOffset=-00:01:00",
                  "SettleTime=00:10:00",
                  "AlignData=NO",
                  "Use24Hour=YES",
                  "AddMissingRecords=YES",
                  "MissingData=-999",
                  "Enable=YES",
                  "SkipTimeUpdate=YES",
                  "AppendFile=NO",
                  "Stop=12/31/2004 13:45:00",
                  "FilterFile=/f/a.flt",
                  "OutputFile=/out/%Y.txt",
                  "TotalSites=2",
                  "AllData=NO",
                  "Run=notify done",
                  "TimeBoundary=2",
                  "Start=LAST 6 HOURS"})},
    };
    for (const GroupWriteCase& c : cases) {
        TIniRecord record = GroupDefaults();
        c.change(record);
        // Each case starts from an empty file, so the expected text is the G section alone.
        EXPECT_EQ(Written("", [&] { setup.WriteGroup(record, "G"); }), c.expected) << c.name;
    }
}

// Writing PollGroup:1 over [pollgroup:1] puts the section after Other under the new spelling.
// AlignData, Poll7, BlankNum and Metric are gone from the result, though WriteGroup writes none of
// them.
TEST_F(IniSetupWrite, GroupSectionIsRewrittenAndGoesToTheEnd) {
    const std::string before = CrLf({"[Export]", "TotalPollGroups=1", "", "[pollgroup:1]", "Own=1",
                                     "Enable=YES", "AlignData=NO", "Poll7=Old.Site", "BlankNum=2",
                                     "Metric=YES", "", "[Other]", "k=v", ""});
    TIniRecord record = GroupDefaults();
    record.Enable = true;
    const std::string after = Written(before, [&] { setup.WriteGroup(record, "PollGroup:1"); });
    // The program's own keys are written anew; the key it does not know stays.
    EXPECT_EQ(after, CrLf({"[Export]", "TotalPollGroups=1", "", "[Other]", "k=v", "",
                           "[PollGroup:1]", "Own=1", "BaseTime=00:00:00", "Interval=0",
                           "TypeInterval=6", "DataInterval=00:00:00", "DataOffset=00:00:00",
                           "Enable=YES", "Stop=Now", "TotalSites=0", "Start=Yesterday", ""}));
}

// A settle time set back to 0 goes from the section, as every default does.
TEST_F(IniSetupWrite, SettleTimeBackAtZeroIsLeftOut) {
    const std::string before =
        CrLf({"[Export]", "TotalPollGroups=1", "", "[Pollgroup:1]", "SettleTime=00:10:00", ""});
    TIniRecord record = GroupDefaults();
    EXPECT_EQ(Written(before, [&] { setup.WriteGroup(record, "Pollgroup:1"); }),
              CrLf({"[Export]", "TotalPollGroups=1", "", "[Pollgroup:1]", "BaseTime=00:00:00",
                    "Interval=0", "TypeInterval=6", "DataInterval=00:00:00", "DataOffset=00:00:00",
                    "Enable=NO", "Stop=Now", "TotalSites=0", "Start=Yesterday", ""}));
    // A non-zero settle time is written as a duration between DataOffset and Enable, while the
    // first save above removed the old SettleTime line.
    record.SettleTime = 3600;
    EXPECT_EQ(Written(before, [&] { setup.WriteGroup(record, "Pollgroup:1"); }),
              CrLf({"[Export]", "TotalPollGroups=1", "", "[Pollgroup:1]", "BaseTime=00:00:00",
                    "Interval=0", "TypeInterval=6", "DataInterval=00:00:00", "DataOffset=00:00:00",
                    "SettleTime=01:00:00", "Enable=NO", "Stop=Now", "TotalSites=0",
                    "Start=Yesterday", ""}));
}

// Each comment or unknown key returns just before the known key it preceded. So ; mounted at boot
// stays before OutputFile, Contact=Jo before TotalSites and ; no site column before OutputSiteID.
// The comment heading the section stays first and Note=last stays last. The keys from
// WriteGroupSites follow those of WriteGroup, in call order.
TEST_F(IniSetupWrite, CommentsAndUnknownKeysOfAGroupStayInPlace) {
    const std::string before =
        CrLf({"[Export]", "TotalPollGroups=1", "PollGroups=1", "", "[Pollgroup:1]",
              "; for the flood office", "Enable=YES", "; mounted at boot",
              "OutputFile=/share/a.csv", "Contact=Jo", "TotalSites=1", "POLL1=A.Stage", "POLL=1",
              "OutputHeader=YES", "; no site column", "OutputSiteID=NO", "Note=last", ""});
    TIniRecord record = GroupDefaults();
    record.Enable = true;
    record.OutputFile = "/share/b.csv";
    record.TotalSites = 1;
    TASCIIRec options = AsciiDefaults();
    options.OutputSiteID = false;
    // Index 0 under ASCII holds the defaults except OutputSiteID, so the option keys written are
    // OutputHeader and OutputSiteID.
    store.PutAsciiOptions(options, 0, "ASCII");
    const TSiteList sites{{1, "A", "Stage"}};
    // Both writes go to the same section between one open and one flush.
    const std::string after = Written(before, [&] {
        setup.WriteGroup(record, "Pollgroup:1");
        setup.WriteGroupSites(store, &sites, "Pollgroup:1", 0, "ASCII", 1);
    });
    EXPECT_EQ(after, CrLf({"[Export]",
                           "TotalPollGroups=1",
                           "PollGroups=1",
                           "",
                           "[Pollgroup:1]",
                           "; for the flood office",
                           "BaseTime=00:00:00",
                           "Interval=0",
                           "TypeInterval=6",
                           "DataInterval=00:00:00",
                           "DataOffset=00:00:00",
                           "Enable=YES",
                           "Stop=Now",
                           "; mounted at boot",
                           "OutputFile=/share/b.csv",
                           "Contact=Jo",
                           "TotalSites=1",
                           "Start=Yesterday",
                           "POLL1=A.Stage",
                           "POLL=1",
                           "OutputHeader=YES",
                           "; no site column",
                           "OutputSiteID=NO",
                           "Note=last",
                           ""}));
}

TEST_F(IniSetupWrite, SitesGroupedBySiteNumber) {
    // WriteGroupSites takes a raw pointer from get(); the shared pointer keeps the list alive for
    // the whole test.
    auto sites = std::make_shared<TSiteList>(
        TSiteList{{1, "A", "Stage"}, {2, "B", "Rain"}, {1, "A", "Rain"}, {3, "C", ""}});
    store.PutAsciiOptions(AsciiDefaults(), 0, "ASCII");
    // With a total of 2, site 3 is not written. Entries are grouped by site number, so A.Rain
    // joins A.Stage under POLL1 although B.Rain came between them.
    const std::string text =
        Written("", [&] { setup.WriteGroupSites(store, sites.get(), "G", 0, "ASCII", 2); });
    EXPECT_EQ(text, Section("G", {"POLL1=A.Stage,A.Rain", "POLL2=B.Rain", "POLL=1,2",
                                  "OutputHeader=YES"}));

    // Reading the saved file back with the POLL text gives the entries grouped by site, not in the
    // order they were passed.
    ASSERT_TRUE(setup.OpenSettings(path));
    TSiteList loaded;
    ASSERT_TRUE(setup.ReadGroupSites("G", "1,2", loaded));
    EXPECT_EQ(loaded, (TSiteList{{1, "A", "Stage"}, {1, "A", "Rain"}, {2, "B", "Rain"}}));
}

struct SitesWriteCase {
    std::string name;
    std::string format;
    int32_t totalSites;
    std::string expected;
};

TEST_F(IniSetupWrite, OptionKeysFollowTheFormatExactly) {
    // Format names match exactly. ASCII and EXCEL add the ASCII option keys, and EXCEL also writes
    // Separator=TAB. SHEF adds the SHEF keys. Lower-case or unknown names add none. A total of 0
    // writes an empty POLL and no POLL<n> key, even with a site in the list.
    const std::vector<SitesWriteCase> cases = {
        {"ASCII", "ASCII", 1, Section("G", {"POLL1=A.x", "POLL=1", "OutputHeader=YES"})},
        {"EXCEL", "EXCEL", 1,
         Section("G", {"POLL1=A.x", "POLL=1", "OutputHeader=YES", "Separator=TAB"})},
        {"SHEF", "SHEF", 1, Section("G", {"POLL1=A.x", "POLL=1", "Metric=YES"})},
        {"lower-case format", "ascii", 1, Section("G", {"POLL1=A.x", "POLL=1"})},
        {"unknown format", "XML", 1, Section("G", {"POLL1=A.x", "POLL=1"})},
        {"no sites", "XML", 0, Section("G", {"POLL="})},
    };
    TSiteList sites{{1, "A", "x"}};
    TShefRec shef = ShefDefaults();
    shef.Metric = true;
    for (const SitesWriteCase& c : cases) {
        // Index 0 holds default ASCII options and SHEF options with Metric set, so
        // OutputHeader=YES and Metric=YES are the only option keys written.
        store.PutAsciiOptions(AsciiDefaults(), 0, "ASCII");
        store.PutShefOptions(shef, 0);
        EXPECT_EQ(
            Written("",
                    [&] { setup.WriteGroupSites(store, &sites, "G", 0, c.format, c.totalSites); }),
            c.expected)
            << c.name;
    }
}

struct AsciiWriteCase {
    std::string name;
    TASCIIRec options;
    std::string format;
    std::vector<std::string> keys;
};

// Returns the ASCII defaults with one change applied, so a case names only what differs.
TASCIIRec AsciiWith(const std::function<void(TASCIIRec&)>& change) {
    TASCIIRec options = AsciiDefaults();
    change(options);
    return options;
}

TEST_F(IniSetupWrite, AsciiOptionKeys) {
    // Keys come out in a fixed order with OutputHeader in every case. Other keys appear only when
    // they differ from AsciiDefaults, so a never-set TASCIIRec writes its empty texts and
    // Separator=COMMA. EXCEL and MIKE11 write their forced values even when the record does not
    // hold them.
    const std::vector<AsciiWriteCase> cases = {
        {"defaults", AsciiDefaults(), "ASCII", {"OutputHeader=YES"}},
        {"never set",
         TASCIIRec{},
         "ASCII",
         {"OutputHeader=NO", "HeaderPos=", "OutputSiteID=NO",
          "DateFormat=", "TimeFormat=", "Separator=COMMA"}},
        {"EXCEL", AsciiDefaults(), "EXCEL", {"OutputHeader=YES", "Separator=TAB"}},
        {"MIKE11",
         TASCIIRec{},
         "MIKE11",
         {"OutputHeader=YES", "CustomHeader=YES", "OutputSiteID=NO", "DateFormat=YYYY-MM-DD",
          "DateTimeOne=YES", "Separator=TAB"}},
        {"defaults in other letter case",
         AsciiWith([](TASCIIRec& o) {
             // These equal the defaults apart from letter case, so none of them is written.
             o.HeaderPos = "top";
             o.DateFormat = "mm/dd/yyyy";
             o.TimeFormat = "hh:mm:ss";
         }),
         "ASCII",
         {"OutputHeader=YES"}},
        {"latitude without longitude",
         AsciiWith([](TASCIIRec& o) { o.OutputLatitude = true; }),
         "ASCII",
         {"OutputHeader=YES", "OutputLatitude=YES"}},
        {"longitude without latitude",
         AsciiWith([](TASCIIRec& o) { o.OutputLongitude = true; }),
         "ASCII",
         {"OutputHeader=YES", "OutputLongitude=YES"}},
        {"blank space",
         AsciiWith([](TASCIIRec& o) {
             // BLANK is written under the name BLANKSPACE, which the read maps back to BLANK.
             o.Separator = "BLANK";
             o.BlankNum = 3;
         }),
         "ASCII",
         {"OutputHeader=YES", "Separator=BLANKSPACE", "BlankNum=3"}},
        {"own separator",
         AsciiWith([](TASCIIRec& o) { o.Separator = "/"; }),
         "ASCII",
         {"OutputHeader=YES", "Separator=/"}},
        {"every key",
         AsciiWith([](TASCIIRec& o) {
             // Every written field differs from its default here, which gives the full key order;
             // the two cases above show latitude and longitude are each written on their own.
             o.OutputHeader = false;
             o.HeaderText = true;
             o.PollHeader = true;
             o.HeaderPos = "ALWAYS";
             o.HeaderFirst = true;
             o.CustomHeader = true;
             o.CustomText1 = "c1";
             o.CustomText2 = "c2";
             o.OutputSiteID = false;
             o.OutputSiteEnabled = true;
             o.OutputShefID = true;
             o.DateFormat = "DD.MM.YYYY";
             o.TimeFormat = "HH:MM";
             o.Extra = true;
             o.ExtraField = "E";
             o.DateTimeOne = true;
             o.Separator = ";";
             o.BlankNum = -1;
         }),
         "ASCII",
         {"OutputHeader=NO", "HeaderText=YES", "PollHeader=YES", "HeaderPos=ALWAYS",
          "HeaderFirst=YES", "CustomHeader=YES", "CustomText1=c1", "CustomText2=c2",
          "OutputSiteID=NO", "OutputSiteEnabled=YES", "OutputShefID=YES", "DateFormat=DD.MM.YYYY",
          "TimeFormat=HH:MM", "Extra=YES", "ExtraField=E", "DateTimeOne=YES", "Separator=;",
          "BlankNum=-1"}},
    };
    for (const AsciiWriteCase& c : cases) {
        TGroupStore fresh;
        fresh.PutAsciiOptions(c.options, 0, "ASCII");
        std::string expected = "[G]\r\n";
        for (const std::string& key : c.keys)
            expected += key + "\r\n";
        expected += "\r\n";
        EXPECT_EQ(Written("", [&] { setup.WriteAsciiOptions(fresh, "G", 0, c.format); }), expected)
            << c.name;
    }
}

struct ShefWriteCase {
    std::string name;
    TShefRec options;
    std::vector<std::string> keys;
};

TEST_F(IniSetupWrite, ShefOptionKeys) {
    // SHEF keys appear only when they differ from ShefDefaults, compared case-blind for texts. A
    // record at the defaults writes nothing, while TShefRec{} writes its empty texts and
    // RightDigits=0.
    const std::vector<ShefWriteCase> cases = {
        {"defaults", ShefDefaults(), {}},
        {"defaults in other letter case", {".a", 2, false, "z", false, "", ""}, {}},
        {"never set", TShefRec{}, {"SHEFFormat=", "RightDigits=0", "TimeZone="}},
        {"every key",
         {".E", 3, true, "P", true, ":one", ":two"},
         {"SHEFFormat=.E", "RightDigits=3", "Metric=YES", "TimeZone=P", "CustomHeader=YES",
          "CustomText1=:one", "CustomText2=:two"}},
    };
    for (const ShefWriteCase& c : cases) {
        TGroupStore fresh;
        fresh.PutShefOptions(c.options, 4);
        std::string expected;
        // With no keys the section is never created, so the expected file is empty rather than a
        // bare heading.
        if (!c.keys.empty()) {
            expected = "[G]\r\n";
            for (const std::string& key : c.keys)
                expected += key + "\r\n";
            expected += "\r\n";
        }
        // Index 4 is used for both the store and the write, so the writer must read the index it
        // is given.
        EXPECT_EQ(Written("", [&] { setup.WriteShefOptions(fresh, "G", 4); }), expected) << c.name;
    }
}

// The writes go in sequence to one open copy. The group list replaces TotalPollGroups and
// PollGroups but keeps Note. WriteStart finds POLLGROUP:1 case-blind, leaves that section in place
// under its stored spelling, and creates Pollgroup:3. EraseGroup removes section 2 whole.
TEST_F(IniSetupWrite, GroupListStartAndErase) {
    const std::string before =
        CrLf({"[Export]", "TotalPollGroups=1", "PollGroups=1", "Note=kept", "", "[Pollgroup:1]",
              "Start=Yesterday", "Stop=Now", "", "[Pollgroup:2]", "Enable=YES", ""});
    const std::string after = Written(before, [&] {
        setup.WriteGroupList({2, "1,3"});
        setup.WriteStart("POLLGROUP:1", "01/02/2005 00:00:00");
        setup.WriteStart("Pollgroup:3", "Now");
        setup.EraseGroup("pollgroup:2");
    });
    EXPECT_EQ(after, CrLf({"[Export]", "TotalPollGroups=2", "PollGroups=1,3", "Note=kept", "",
                           "[Pollgroup:1]", "Start=01/02/2005 00:00:00", "Stop=Now", "",
                           "[Pollgroup:3]", "Start=Now", ""}));
}

// OpenSettings is never called, so every write finds no copy. FlushSettings returns false and the
// file on disk keeps its bytes.
TEST_F(IniSetupWrite, WritesWithoutACopyAreDropped) {
    WriteBytes(path, "[A]\r\nk=v\r\n\r\n");
    TIniRecord record = GroupDefaults();
    setup.WriteGroupList({1, "1"});
    setup.WriteGroup(record, "A");
    setup.WriteStart("A", "Now");
    setup.EraseGroup("A");
    EXPECT_FALSE(setup.FlushSettings());
    EXPECT_EQ(ReadBytes(path), "[A]\r\nk=v\r\n\r\n");
}

} // namespace
