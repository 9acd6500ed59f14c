/*
 * Tests the reading side of TIniSetup against settings files the fixture writes to disk.
 * OpenSettings loads a copy. ReadGroupList, ReadGroup and ReadGroupSites turn its sections into
 * records. ReadAsciiOptions and ReadShefOptions store options into a TGroupStore under a group
 * index. Each case reopens the same path with new text, so one setup object serves a whole table
 * and only its last open counts. Expected records start from the shared defaults and change only
 * the fields a case's keys should set.
 */
#include "settings/GroupStore.h"
#include "settings/IniSetup.h"

#include "tests/settings/SettingsTestData.h"
#include "tests/testkit/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Fixture holding a temporary folder, a settings path in it, the setup under test and a store
// shared by the tests that need one.
class IniSetupRead : public ::testing::Test {
  protected:
    void Open(const std::string& text) {
        WriteBytes(path, text);
        // ASSERT_TRUE in a helper ends only Open on failure; the calling test goes on, and its own
        // checks then fail as well.
        ASSERT_TRUE(setup.OpenSettings(path));
    }

    TempFolder folder;
    // Relies on folder being declared above it, since members are initialised in declaration
    // order.
    std::string path = folder.File("ZURarezi.NFG");
    TIniSetup setup;
    TGroupStore store;
};

// A file that does not exist still opens, as empty. The reads succeed and overwrite their outputs,
// so the stale 7, "x" and name list are replaced by zero, empty text and no names. FlushSettings
// then closes the setup and creates the file.
TEST_F(IniSetupRead, MissingFileOpensEmpty) {
    EXPECT_TRUE(setup.OpenSettings(path));
    EXPECT_TRUE(setup.IsOpen());
    EXPECT_EQ(setup.Path(), path);
    TExportIniRec exportRecord{7, "x"};
    std::vector<std::string> names{"stale"};
    ASSERT_TRUE(setup.ReadGroupList(exportRecord, names));
    EXPECT_EQ(exportRecord, (TExportIniRec{0, ""}));
    EXPECT_TRUE(names.empty());
    TIniRecord record;
    ASSERT_TRUE(setup.ReadGroup("Pollgroup:1", record));
    EXPECT_EQ(record, GroupDefaults());
    EXPECT_TRUE(setup.FlushSettings());
    EXPECT_FALSE(setup.IsOpen());
    EXPECT_TRUE(std::filesystem::exists(path));
}

// After one good open, failed opens on a folder, a path below a file and an empty path leave the
// setup closed but keep the last good path. Every read and the flush then report false.
TEST_F(IniSetupRead, UnreadableFileGivesNoCopyAndKeepsThePath) {
    Open("[Export]\r\nTotalPollGroups=1\r\nPollGroups=1\r\n[Pollgroup:1]\r\n");
    const std::string folderPath = folder.Path();
    EXPECT_FALSE(setup.OpenSettings(folderPath));
    EXPECT_FALSE(setup.OpenSettings(path + "/below"));
    EXPECT_FALSE(setup.OpenSettings(""));
    EXPECT_FALSE(setup.IsOpen());
    EXPECT_EQ(setup.Path(), path);

    TExportIniRec exportRecord;
    std::vector<std::string> names;
    EXPECT_FALSE(setup.ReadGroupList(exportRecord, names));
    TIniRecord record;
    EXPECT_FALSE(setup.ReadGroup("Pollgroup:1", record));
    TSiteList sites;
    EXPECT_FALSE(setup.ReadGroupSites("Pollgroup:1", "1", sites));
    EXPECT_FALSE(setup.ReadAsciiOptions(store, "Pollgroup:1", 0, "ASCII"));
    EXPECT_FALSE(setup.ReadShefOptions(store, "Pollgroup:1", 0));
    EXPECT_FALSE(setup.FlushSettings());
}

// The expected record is held as its two fields: GCC 12 at -O3 warns falsely
// (-Wmaybe-uninitialized) on a table of nested records.
struct GroupListCase {
    std::string name;
    std::string file;
    // What ReadGroupList must return; the remaining fields are checked only when it is true.
    bool ok;
    // The stored TotalPollGroups, which can differ from the number given in the file.
    int32_t totalPollGroups;
    std::string pollGroups;
    std::vector<std::string> names;
};

TEST_F(IniSetupRead, GroupList) {
    const std::string sections123 = "[Pollgroup:1]\r\n[Pollgroup:2]\r\n[Pollgroup:3]\r\n";
    // PollGroups splits at commas without trimming. A name is kept only if a Pollgroup:<name>
    // section exists, matched case-blind. The count caps the names kept, not the names listed, so
    // 2 with 1,X,2 still keeps 1 and 2. A count above the names kept drops to their number: 5 with
    // 1,X,3 stores 2. A negative count loads none but is stored as -1.
    const std::vector<GroupListCase> cases = {
        {"no groups", "[Export]\r\nTotalPollGroups=0\r\n", true, 0, "", {}},
        {"group sections without an Export section", sections123, false, 0, "", {}},
        {"count limits the names",
         "[Export]\r\nTotalPollGroups=2\r\nPollGroups=1,2,3\r\n" + sections123,
         true,
         2,
         "1,2,3",
         {"1", "2"}},
        {"name without section skipped",
         "[Export]\r\nTotalPollGroups=2\r\nPollGroups=1,X,2\r\n" + sections123,
         true,
         2,
         "1,X,2",
         {"1", "2"}},
        {"count above the names kept becomes their number",
         "[Export]\r\nTotalPollGroups=5\r\nPollGroups=1,X,3\r\n" + sections123,
         true,
         2,
         "1,X,3",
         {"1", "3"}},
        {"sections found without regard to case",
         "[export]\r\ntotalpollgroups=2\r\npollgroups=a,B\r\n[POLLGROUP:A]\r\n[PollGroup:b]\r\n",
         true,
         2,
         "a,B",
         {"a", "B"}},
        {"names are not trimmed",
         "[Export]\r\nTotalPollGroups=2\r\nPollGroups=1, 2\r\n" + sections123,
         true,
         1,
         "1, 2",
         {"1"}},
        {"negative count loads nothing",
         "[Export]\r\nTotalPollGroups=-1\r\nPollGroups=1\r\n" + sections123,
         true,
         -1,
         "1",
         {}},
        {"count that is no number takes every listed name",
         "[Export]\r\nTotalPollGroups=two\r\nPollGroups=1,2\r\n" + sections123,
         true,
         2,
         "1,2",
         {"1", "2"}},
    };
    // Open rewrites and reopens the file for each case.
    for (const GroupListCase& c : cases) {
        Open(c.file);
        TExportIniRec exportRecord;
        std::vector<std::string> names;
        EXPECT_EQ(setup.ReadGroupList(exportRecord, names), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(exportRecord, (TExportIniRec{c.totalPollGroups, c.pollGroups})) << c.name;
            EXPECT_EQ(names, c.names) << c.name;
        }
    }
}

// One group read: the section body and the change from GroupDefaults that gives the expected
// record.
struct GroupCase {
    std::string name;
    std::string body;
    std::function<void(TIniRecord&)> change;
};

TEST_F(IniSetupRead, GroupKeysAndDefaults) {
    // Intervals of 3600, 21600, 43200 and 86400 seconds set TypeInterval to 0, 1, 2 and 3, whether
    // given as numbers or as durations, and leave Interval at its default. Any other value goes to
    // Interval, so 01:30:00 reads as 5400. An Interval that does not scan changes nothing.
    const std::vector<GroupCase> cases = {
        {"empty section", "", [](TIniRecord&) {}},
        {"only Enable", "Enable=YES", [](TIniRecord& r) { r.Enable = true; }},
        {"lower-case key and value", "enable=yes", [](TIniRecord& r) { r.Enable = true; }},
        {"hourly interval", "Interval=3600", [](TIniRecord& r) { r.TypeInterval = 0; }},
        {"six-hourly interval", "Interval=21600", [](TIniRecord& r) { r.TypeInterval = 1; }},
        {"twelve-hourly interval", "Interval=43200", [](TIniRecord& r) { r.TypeInterval = 2; }},
        {"daily interval", "Interval=86400", [](TIniRecord& r) { r.TypeInterval = 3; }},
        {"other interval", "Interval=7200", [](TIniRecord& r) { r.Interval = 7200; }},
        {"interval as a duration", "Interval=01:30:00", [](TIniRecord& r) { r.Interval = 5400; }},
        {"hourly duration", "Interval=01:00:00", [](TIniRecord& r) { r.TypeInterval = 0; }},
        {"interval that is no number", "Interval=soon", [](TIniRecord&) {}},
        {"bad interval duration", "Interval=1:x", [](TIniRecord&) {}},
        {"type given with the interval", "Interval=3600\r\nTypeInterval=6",
         [](TIniRecord& r) { r.Interval = 3600; }},
        {"type given alone", "TypeInterval=4", [](TIniRecord& r) { r.TypeInterval = 4; }},
        {"type that is no number", "TypeInterval=x\r\nInterval=3600",
         [](TIniRecord& r) {
             // A TypeInterval key that is present stops that mapping, so Interval keeps 3600; a
             // type that is no number, or is empty as in the next case, gives 3.
             r.TypeInterval = 3;
             r.Interval = 3600;
         }},
        {"empty type", "TypeInterval=", [](TIniRecord& r) { r.TypeInterval = 3; }},
        {"durations", "BaseTime=01:00:00\r\nDataInterval=00:15:00\r\nDataOffset=-00:05:00",
         [](TIniRecord& r) {
             // Durations read as signed hours, minutes and seconds, so -00:05:00 is -300. The next
             // cases show that a bare number, empty text or a negative SettleTime keep the
             // default.
             r.BaseTime = 3600;
             r.DataInterval = 900;
             r.DataOffset = -300;
         }},
        {"durations that do not scan", "BaseTime=late\r\nDataInterval=\r\nDataOffset=5",
         [](TIniRecord&) {}},
        {"settle time", "SettleTime=00:10:00", [](TIniRecord& r) { r.SettleTime = 600; }},
        {"settle time that does not scan", "SettleTime=10 minutes", [](TIniRecord&) {}},
        {"negative settle time", "SettleTime=-00:10:00", [](TIniRecord&) {}},
        {"upper-cased texts", "Format=shef\r\nDataTable=nv_ppdata1",
         [](TIniRecord& r) {
             // Format and DataTable are upper-cased on read; the other texts in these cases are
             // kept as written.
             r.Format = "SHEF";
             r.DataTable = "NV_PPDATA1";
         }},
        {"booleans neither YES nor NO keep the default",
         "Enable=maybe\r\nAppendFile=\r\nAlignData=0\r\nAllData=TRUE", [](TIniRecord&) {}},
        {"booleans against their defaults",
         "AppendFile=no\r\nAlignData=No\r\nAllData=NO\r\nUse24Hour=Yes\r\n"
         "AddMissingRecords=YES\r\nSkipTimeUpdate=yes",
         [](TIniRecord& r) {
             // Booleans take YES or NO in any letter case; the case above shows that empty text, 0
             // or TRUE keep the default.
             r.AppendFile = false;
             r.AlignData = false;
             r.AllData = false;
             r.Use24Hour = true;
             r.AddMissingRecords = true;
             r.SkipTimeUpdate = true;
         }},
        {"empty texts are not defaults", "Start=\r\nStop=\r\nFormat=",
         [](TIniRecord& r) {
             // An empty value replaces the default with empty text instead of counting as a
             // missing key.
             r.Start.clear();
             r.Stop.clear();
             r.Format.clear();
         }},
        {"texts as they stand",
         "Start=last 6 hours\r\nStop=12/31/2004 13:45:00\r\nFilterFile=/f/a.flt\r\n"
         "OutputFile=/out/%Y%m%d.txt\r\nRun=notify \"a b\"\r\nMissingData=-999\r\n"
         "TotalSites=2\r\nPOLL=1,2\r\nTimeBoundary=2",
         [](TIniRecord& r) {
             // Quotes, slashes and percent signs pass through unchanged. TotalSites and
             // TimeBoundary are read as numbers, and the next case shows a TimeBoundary that is no
             // number keeps its default.
             r.Start = "last 6 hours";
             r.Stop = "12/31/2004 13:45:00";
             r.FilterFile = "/f/a.flt";
             r.OutputFile = "/out/%Y%m%d.txt";
             r.Run = "notify \"a b\"";
             r.MissingData = "-999";
             r.TotalSites = 2;
             r.Poll = "1,2";
             r.TimeBoundary = 2;
         }},
        {"time boundary that is no number", "TimeBoundary=end", [](TIniRecord&) {}},
    };
    for (const GroupCase& c : cases) {
        Open("[Pollgroup:1]\r\n" + c.body + "\r\n");
        TIniRecord expected = GroupDefaults();
        c.change(expected);
        // Whatever TIniRecord starts with, the read must give the defaults for every key the body
        // lacks, since expected is built from GroupDefaults.
        TIniRecord record;
        EXPECT_TRUE(setup.ReadGroup("Pollgroup:1", record)) << c.name;
        EXPECT_EQ(record, expected) << c.name;
    }
}

// When TotalSites is no number, the highest site number in POLL is used instead. For POLL=1,3 that
// is 3, not the count of two or the 9 set before. The other keys are still read, and Start keeps
// its default.
TEST_F(IniSetupRead, TotalSitesThatIsNoNumberCountsTheSitesListed) {
    Open("[Pollgroup:1]\r\nEnable=YES\r\nTotalSites=many\r\nPOLL=1,3\r\nAllData=NO\r\n"
         "TimeBoundary=1\r\nRun=x\r\n");
    TIniRecord record;
    record.TotalSites = 9;
    EXPECT_TRUE(setup.ReadGroup("Pollgroup:1", record));
    EXPECT_TRUE(record.Enable);
    EXPECT_EQ(record.Start, "Yesterday");
    EXPECT_EQ(record.TotalSites, 3);
    EXPECT_EQ(record.Poll, "1,3");
    EXPECT_FALSE(record.AllData);
    EXPECT_EQ(record.TimeBoundary, 1);
    EXPECT_EQ(record.Run, "x");
    // Exactly one warning, naming the group, key, value and fallback.
    ASSERT_EQ(setup.Warnings().size(), 1u);
    EXPECT_EQ(setup.Warnings()[0].Message(),
              "PollGroup 1: \"TotalSites\" is \"many\", not a whole number; 3, the highest site "
              "number in \"POLL\", is used");
}

// One site read: the section body, the POLL text of site numbers, the expected return value and
// the list expected.
struct SitesCase {
    std::string name;
    std::string body;
    std::string poll;
    bool ok;
    TSiteList expected;
};

TEST_F(IniSetupRead, GroupSites) {
    // Each number in the POLL text, in listed order, selects the key POLL<n>, read case-blind and
    // split at commas. Each entry splits at its first dot into site and sensor, so A.b.c gives
    // sensor b.c, and a dotless entry has an empty sensor. A missing or empty POLL<n> still yields
    // one empty entry. A listed number that is not a number is skipped.
    const std::vector<SitesCase> cases = {
        {"grouped by site",
         "POLL1=A.Stage,A.Rain\r\nPOLL2=B.Stage",
         "1,2",
         true,
         {{1, "A", "Stage"}, {1, "A", "Rain"}, {2, "B", "Stage"}}},
        {"listed order of site numbers",
         "POLL1=A.x\r\nPOLL2=B.y",
         "2,1",
         true,
         {{2, "B", "y"}, {1, "A", "x"}}},
        {"site without sensor", "POLL1=A", "1", true, {{1, "A", ""}}},
        {"sensor keeps later dots", "POLL1=A.b.c", "1", true, {{1, "A", "b.c"}}},
        {"missing numbered key", "", "1", true, {{1, "", ""}}},
        {"empty numbered key", "POLL1=", "1", true, {{1, "", ""}}},
        {"keys without regard to case", "poll1=A.x", "1", true, {{1, "A", "x"}}},
        {"empty poll text", "POLL1=A.x", "", true, {}},
        {"site number that is no number is left out",
         "POLL1=A.x\r\nPOLL2=B.y",
         "1,x,2",
         true,
         {{1, "A", "x"}, {2, "B", "y"}}},
    };
    for (const SitesCase& c : cases) {
        Open("[Pollgroup:1]\r\n" + c.body + "\r\n");
        TSiteList sites;
        EXPECT_EQ(setup.ReadGroupSites("Pollgroup:1", c.poll, sites), c.ok) << c.name;
        EXPECT_EQ(sites, c.expected) << c.name;
    }
}

// The read appends to the list it is given rather than clearing it, so the entry already there
// stays first.
TEST_F(IniSetupRead, GroupSitesAppendToTheList) {
    Open("[Pollgroup:1]\r\nPOLL1=A.x\r\n");
    TSiteList sites{{5, "Z", "z"}};
    ASSERT_TRUE(setup.ReadGroupSites("Pollgroup:1", "1", sites));
    EXPECT_EQ(sites, (TSiteList{{5, "Z", "z"}, {1, "A", "x"}}));
}

struct AsciiCase {
    std::string name;
    std::string body;
    std::string format;
    std::function<void(TASCIIRec&)> change;
};

TEST_F(IniSetupRead, AsciiOptions) {
    // BLANKSPACE and TAB map to BLANK and a tab only when written in upper case. COMMA and an
    // empty value keep the default, and other text is kept. The EXCEL format forces a tab whatever
    // the file says. HeaderPos, DateFormat and TimeFormat are upper-cased, while custom and extra
    // texts are kept, commas included.
    const std::vector<AsciiCase> cases = {
        {"all keys missing", "", "ASCII", [](TASCIIRec&) {}},
        {"blank space", "Separator=BLANKSPACE\r\nBlankNum=3", "ASCII",
         [](TASCIIRec& o) {
             o.Separator = "BLANK";
             o.BlankNum = 3;
         }},
        {"tab", "Separator=TAB", "ASCII", [](TASCIIRec& o) { o.Separator = "\t"; }},
        {"comma by name", "Separator=COMMA", "ASCII", [](TASCIIRec&) {}},
        {"names match exactly", "Separator=comma", "ASCII",
         [](TASCIIRec& o) { o.Separator = "comma"; }},
        {"other text", "Separator=/", "ASCII", [](TASCIIRec& o) { o.Separator = "/"; }},
        {"empty separator", "Separator=", "ASCII", [](TASCIIRec&) {}},
        {"EXCEL takes the tab", "Separator=COMMA", "EXCEL",
         [](TASCIIRec& o) { o.Separator = "\t"; }},
        {"upper-cased texts", "HeaderPos=always\r\nDateFormat=yyyy-mm-dd\r\nTimeFormat=hh:mm",
         "ASCII",
         [](TASCIIRec& o) {
             o.HeaderPos = "ALWAYS";
             o.DateFormat = "YYYY-MM-DD";
             o.TimeFormat = "HH:MM";
         }},
        {"header flags", "OutputLatitude=YES\r\noutputsiteid=no\r\nOutputShefID=yes", "ASCII",
         [](TASCIIRec& o) {
             o.OutputLatitude = true;
             o.OutputSiteID = false;
             o.OutputShefID = true;
         }},
        {"the other keys",
         "OutputHeader=NO\r\nHeaderText=YES\r\nPollHeader=YES\r\nHeaderFirst=YES\r\n"
         "CustomHeader=YES\r\nCustomText1=Line one\r\nCustomText2=Line, two\r\nExtra=YES\r\n"
         "ExtraField=X1\r\nDateTimeOne=YES",
         "ASCII",
         [](TASCIIRec& o) {
             o.OutputHeader = false;
             o.HeaderText = true;
             o.PollHeader = true;
             o.HeaderFirst = true;
             o.CustomHeader = true;
             o.CustomText1 = "Line one";
             o.CustomText2 = "Line, two";
             o.Extra = true;
             o.ExtraField = "X1";
             o.DateTimeOne = true;
         }},
    };
    for (const AsciiCase& c : cases) {
        Open("[Pollgroup:1]\r\n" + c.body + "\r\n");
        TASCIIRec expected = AsciiDefaults();
        c.change(expected);
        TGroupStore fresh;
        // Options go to index 2 of a fresh store, under the format the case names.
        EXPECT_TRUE(setup.ReadAsciiOptions(fresh, "Pollgroup:1", 2, c.format)) << c.name;
        // Read back under ASCII, which forces nothing.
        EXPECT_EQ(fresh.GetAsciiOptions(2, "ASCII"), expected) << c.name;
        // Index 1 reading back as the defaults shows the read stored nothing under any other
        // index.
        EXPECT_EQ(fresh.GetAsciiOptions(1, "ASCII"), AsciiDefaults()) << c.name;
    }
}

// HeaderFlags pairs each key with a pointer to its TASCIIRec member. The test checks the table's
// order and names against this list. It then sets each key alone and expects only that member to
// change.
TEST_F(IniSetupRead, EveryHeaderFlagHasItsOwnKey) {
    const std::vector<std::string> keys = {
        "OutputSiteID",
        "OutputSiteEnabled",
        "OutputStationName",
        "OutputSiteComment",
        "OutputState",
        "OutputCounty",
        "OutputBasin",
        "OutputSetupFileName",
        "OutputTimeZone",
        "OutputLastUpdate",
        "OutputLatitude",
        "OutputLongitude",
        "OutputElevation",
        "OutputWeightingFactor",
        "OutputAgency",
        "OutputAlternateID1",
        "OutputAlternateID2",
        "OutputAlternateID3",
        "OutputAlternateID4",
        "OutputInstallationDate",
        "OutputGPString1",
        "OutputGPString2",
        "OutputGPString3",
        "OutputGPString4",
        "OutputGPNumber1",
        "OutputGPNumber2",
        "OutputGPNumber3",
        "OutputGPNumber4",
        "OutputSatelliteID",
        "OutputPrimaryChannel",
        "OutputRandomChannel",
        "OutputReportingTime",
        "OutputReportingInterval",
        "OutputPictureFileName",
        "OutputShefTimeZone",
        "OutputShefID",
    };
    ASSERT_EQ(keys.size(), HeaderFlags.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(HeaderFlags[i].key, keys[i]);
        // Flipping one key flips exactly one field.
        const bool flipped = i != 0;
        Open("[G]\r\n" + keys[i] + "=" + (flipped ? "YES" : "NO") + "\r\n");
        TGroupStore fresh;
        ASSERT_TRUE(setup.ReadAsciiOptions(fresh, "G", 0, "ASCII"));
        TASCIIRec expected = AsciiDefaults();
        // Sets the member through the pointer to member held in the table.
        expected.*HeaderFlags[i].field = flipped;
        EXPECT_EQ(fresh.GetAsciiOptions(0, "ASCII"), expected) << keys[i];
        // Guards the check above: if the written value matched the default, the comparison would
        // pass even with the key ignored.
        EXPECT_NE(expected, AsciiDefaults()) << keys[i];
    }
}

// BlankNum=three reads as 0 with one warning, and the CustomText2 after it is still read.
TEST_F(IniSetupRead, BlankNumThatIsNoNumberReadsAsZero) {
    Open("[Pollgroup:1]\r\nOutputHeader=NO\r\nBlankNum=three\r\nCustomText2=after\r\n");
    TASCIIRec before;
    before.CustomText1 = "replaced";
    // The record already in the store is replaced whole, so its CustomText1 returns to the default
    // instead of staying "replaced".
    store.PutAsciiOptions(before, 0, "ASCII");
    EXPECT_TRUE(setup.ReadAsciiOptions(store, "Pollgroup:1", 0, "ASCII"));
    TASCIIRec expected = AsciiDefaults();
    expected.OutputHeader = false;
    expected.CustomText2 = "after";
    EXPECT_EQ(store.GetAsciiOptions(0, "ASCII"), expected);
    ASSERT_EQ(setup.Warnings().size(), 1u);
    EXPECT_EQ(setup.Warnings()[0],
              (TSettingsWarning{"1", "BlankNum", "three", "not a whole number; 0 is used"}));
}

struct ShefCase {
    std::string name;
    std::string body;
    std::function<void(TShefRec&)> change;
};

TEST_F(IniSetupRead, ShefOptions) {
    // SHEF texts are kept as written, not upper-cased, and empty values replace the defaults; each
    // case reads into index 1 of a fresh store.
    const std::vector<ShefCase> cases = {
        {"all keys missing", "", [](TShefRec&) {}},
        {"texts are not upper-cased", "SHEFFormat=.e\r\nTimeZone=pst",
         [](TShefRec& o) {
             o.SHEFFormat = ".e";
             o.TimeZone = "pst";
         }},
        {"every key",
         "SHEFFormat=.E\r\nRightDigits=4\r\nMetric=YES\r\nTimeZone=M\r\nCustomHeader=yes\r\n"
         "CustomText1=:h1\r\nCustomText2=:h2",
         [](TShefRec& o) {
             o.SHEFFormat = ".E";
             o.RightDigits = 4;
             o.Metric = true;
             o.TimeZone = "M";
             o.CustomHeader = true;
             o.CustomText1 = ":h1";
             o.CustomText2 = ":h2";
         }},
        {"empty texts", "SHEFFormat=\r\nTimeZone=",
         [](TShefRec& o) {
             o.SHEFFormat.clear();
             o.TimeZone.clear();
         }},
    };
    for (const ShefCase& c : cases) {
        Open("[Pollgroup:1]\r\n" + c.body + "\r\n");
        TShefRec expected = ShefDefaults();
        c.change(expected);
        TGroupStore fresh;
        EXPECT_TRUE(setup.ReadShefOptions(fresh, "Pollgroup:1", 1)) << c.name;
        EXPECT_EQ(fresh.GetShefOptions(1), expected) << c.name;
    }
}

// RightDigits must be a whole number, so 2.5 falls back to 2 with one warning, and the Metric key
// after it is still read.
TEST_F(IniSetupRead, RightDigitsThatIsNoNumberReadsAsTwo) {
    Open("[Pollgroup:1]\r\nRightDigits=2.5\r\nMetric=YES\r\n");
    EXPECT_TRUE(setup.ReadShefOptions(store, "Pollgroup:1", 0));
    TShefRec expected = ShefDefaults();
    expected.Metric = true;
    EXPECT_EQ(store.GetShefOptions(0), expected);
    ASSERT_EQ(setup.Warnings().size(), 1u);
    EXPECT_EQ(setup.Warnings()[0].Message(),
              "PollGroup 1: \"RightDigits\" is \"2.5\", not a whole number; 2 is used");
}

} // namespace
