/*
 * Tests TGroupStore, which keeps group records, shared site lists and ASCII and SHEF option
 * records in slots addressed by group index. Putting at an index grows the slots. Reading outside
 * them gives an empty record, a null list or default options, never an error. Reading ASCII
 * options through a format lays that format's forced values over the stored ones. DeleteGroup
 * moves later groups down with their lists and options, and SetOptionCount and Clear trim the
 * slots.
 */
#include "settings/GroupStore.h"

#include "tests/settings/SettingsTestData.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records grow zero-filled; an option slot never stored holds what a section
// without option keys reads as.
TEST(GroupStore, SlotsGrow) {
    TGroupStore store;
    TIniRecord record = GroupDefaults();
    record.Start = "Now";
    // Putting at index 3 makes four groups, and groups 0 to 2 hold empty records.
    store.PutGroup(record, 3);
    EXPECT_EQ(store.GroupCount(), 4);
    EXPECT_EQ(store.GetGroup(3), record);
    EXPECT_EQ(store.GetGroup(1), TIniRecord{});
    EXPECT_EQ(store.GetGroup(9), TIniRecord{});
    // Indexes past the end and negative indexes both read as an empty record.
    EXPECT_EQ(store.GetGroup(-1), TIniRecord{});

    auto sites = std::make_shared<TSiteList>(TSiteList{{1, "A", "x"}});
    store.PutSiteList(sites, 2);
    EXPECT_EQ(store.GetSiteList(2), sites);
    EXPECT_EQ(store.GetSiteList(0), nullptr);
    EXPECT_EQ(store.GetSiteList(7), nullptr);

    // Option slots never stored read as the defaults, unlike group slots, which read empty.
    EXPECT_EQ(store.GetAsciiOptions(5, "ASCII"), AsciiDefaults());
    EXPECT_EQ(store.GetShefOptions(6), ShefDefaults());
    TShefRec shef;
    shef.TimeZone = "EST";
    store.PutShefOptions(shef, 8);
    EXPECT_EQ(store.GetShefOptions(8), shef);
    // Storing at 8 grew the SHEF slots past 7, yet slot 7 still reads as the defaults.
    EXPECT_EQ(store.GetShefOptions(7), ShefDefaults());
    TASCIIRec ascii;
    ascii.DateFormat = "YYYY";
    store.PutAsciiOptions(ascii, 9, "ASCII");
    EXPECT_EQ(store.GetAsciiOptions(9, "ASCII"), ascii);
    EXPECT_EQ(store.GetAsciiOptions(8, "ASCII"), AsciiDefaults());
}

TEST(GroupStore, SiteListIsSharedNotCopied) {
    TGroupStore store;
    auto sites = std::make_shared<TSiteList>(TSiteList{{1, "A", "x"}, {2, "B", "y"}});
    store.PutSiteList(sites, 0);
    // The store holds the same list object, so an entry added outside is seen through it.
    sites->push_back({2, "B", "z"});
    EXPECT_EQ(store.GetSiteList(0)->size(), 3u);
    // Clearing empties the shared list itself. It returns false where there is no list, as at slot
    // 1 or -1.
    EXPECT_TRUE(store.ClearSiteList(0));
    EXPECT_TRUE(sites->empty());
    EXPECT_FALSE(store.ClearSiteList(1));
    EXPECT_FALSE(store.ClearSiteList(-1));
}

struct ForcedCase {
    std::string format;
    std::function<void(TASCIIRec&)> forced;
};

TEST(GroupStore, FormatForcesOptionValues) {
    TASCIIRec stored;
    stored.Separator = ";";
    stored.DateFormat = "DD.MM.YYYY";
    stored.TimeFormat = "HH:MM";
    stored.HeaderPos = "ALWAYS";
    stored.CustomText1 = "kept";
    // The tab is assigned as a character: GCC 12 at -O3 warns falsely
    // (-Wrestrict) on = "\t".
    auto mike = [](TASCIIRec& o) {
        o.Separator.assign(1, '\t');
        o.DateFormat = "YYYY-MM-DD";
        o.TimeFormat = "HH:MM:SS";
        o.DateTimeOne = true;
        o.OutputHeader = true;
        o.HeaderPos = "TOP";
        o.CustomHeader = true;
    };
    // ASCII and SHEF force nothing, and EXCEL forces only the tab separator. MIKE11 forces seven
    // fields but leaves CustomText1 alone. Format names match whatever their case.
    const std::vector<ForcedCase> cases = {
        {"ASCII", [](TASCIIRec&) {}},
        {"SHEF", [](TASCIIRec&) {}},
        {"EXCEL", [](TASCIIRec& o) { o.Separator.assign(1, '\t'); }},
        {"excel", [](TASCIIRec& o) { o.Separator.assign(1, '\t'); }},
        {"MIKE11", mike},
        {"Mike11", mike},
    };
    for (const ForcedCase& c : cases) {
        // A fresh store for each case, so no forced value can leak into the next one.
        TGroupStore store;
        store.PutAsciiOptions(stored, 1, "ASCII");
        TASCIIRec expected = stored;
        c.forced(expected);
        EXPECT_EQ(store.GetAsciiOptions(1, c.format), expected) << c.format;
        // The forced values are the format's: the group's own stay as they were.
        EXPECT_EQ(store.GetAsciiOptions(1, "ASCII"), stored) << c.format;
    }
}

TEST(GroupStore, PutForcesTheExcelSeparatorOnly) {
    TGroupStore store;
    TASCIIRec options = AsciiDefaults();
    options.Separator = ";";
    // Storing under Excel saves the tab over ";", so the group reads it back even as ASCII.
    // MIKE11's forced values apply only when read, so they are not stored.
    store.PutAsciiOptions(options, 0, "Excel");
    store.PutAsciiOptions(options, 1, "MIKE11");
    store.PutAsciiOptions(options, 2, "ASCII");
    EXPECT_EQ(store.GetAsciiOptions(0, "ASCII").Separator, "\t");
    EXPECT_EQ(store.GetAsciiOptions(1, "ASCII"), options);
    EXPECT_EQ(store.GetAsciiOptions(2, "ASCII"), options);
}

// Built piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "S" + number.
std::string Numbered(const char* prefix, size_t number) {
    std::string text(prefix);
    text += std::to_string(number);
    return text;
}

// Groups whose fields tell them apart after a delete.
TGroupStore NumberedGroups(const std::vector<std::string>& formats) {
    TGroupStore store;
    for (size_t i = 0; i < formats.size(); ++i) {
        const int index = static_cast<int>(i);
        TIniRecord record = GroupDefaults();
        record.Format = formats[i];
        record.OutputFile = Numbered("out", i);
        store.PutGroup(record, index);
        store.PutSiteList(std::make_shared<TSiteList>(TSiteList{{1, Numbered("S", i), ""}}), index);
        TASCIIRec ascii;
        ascii.CustomText1 = Numbered("a", i);
        store.PutAsciiOptions(ascii, index, "ASCII");
        TShefRec shef;
        shef.CustomText1 = Numbered("s", i);
        store.PutShefOptions(shef, index);
    }
    return store;
}

struct DeleteCase {
    std::string name;
    std::vector<std::string> formats;
    int deleted;
    std::vector<std::string> outputs;
    std::vector<std::string> asciiTexts;
    std::vector<std::string> shefTexts;
};

TEST(GroupStore, DeleteMovesLaterGroupsDown) {
    // In the last case, deleting index 2 of two groups changes nothing.
    const std::vector<DeleteCase> cases = {
        {"both kinds of options move with their group",
         {"ASCII", "SHEF", "EXCEL", "SHEF"},
         1,
         {"out0", "out2", "out3"},
         {"a0", "a2", "a3"},
         {"s0", "s2", "s3"}},
        {"whatever the format",
         {"MIKE11", "XML", "MIKE11", "XML"},
         0,
         {"out1", "out2", "out3"},
         {"a1", "a2", "a3"},
         {"s1", "s2", "s3"}},
        {"last group", {"ASCII", "SHEF", "EXCEL"}, 2, {"out0", "out1"}, {"a0", "a1"}, {"s0", "s1"}},
        {"index out of range", {"ASCII", "SHEF"}, 2, {"out0", "out1"}, {"a0", "a1"}, {"s0", "s1"}},
    };
    for (const DeleteCase& c : cases) {
        TGroupStore store = NumberedGroups(c.formats);
        // Null when the deleted group is the last one or out of range, which skips the check
        // below.
        const TSiteListPtr movedList = store.GetSiteList(c.deleted + 1);
        store.DeleteGroup(c.deleted);
        ASSERT_EQ(store.GroupCount(), static_cast<int>(c.outputs.size())) << c.name;
        for (size_t i = 0; i < c.outputs.size(); ++i) {
            const int index = static_cast<int>(i);
            EXPECT_EQ(store.GetGroup(index).OutputFile, c.outputs[i]) << c.name;
            // "S" and the output's number, appended for the reason Numbered gives.
            EXPECT_EQ(store.GetSiteList(index)->front().Site,
                      std::string("S").append(c.outputs[i], 3))
                << c.name;
            EXPECT_EQ(store.GetAsciiOptions(index, "ASCII").CustomText1, c.asciiTexts[i]) << c.name;
            EXPECT_EQ(store.GetShefOptions(index).CustomText1, c.shefTexts[i]) << c.name;
        }
        const int count = static_cast<int>(c.outputs.size());
        EXPECT_EQ(store.GetSiteList(count), nullptr) << c.name;
        if (movedList) {
            // The very list that sat one slot up now sits in the deleted group's slot, the same
            // object rather than a copy.
            EXPECT_EQ(store.GetSiteList(c.deleted), movedList) << c.name;
        }
        // The option slots were cut to the new count, so the next one is fresh.
        EXPECT_EQ(store.GetAsciiOptions(count, "ASCII"), AsciiDefaults()) << c.name;
        EXPECT_EQ(store.GetShefOptions(count), ShefDefaults()) << c.name;
    }
}

// Loading stores only the options of a group's own format. An ASCII group
// that takes the place of a deleted SHEF .E group has no SHEF options of its
// own, and must not find the deleted group's there; nor an EXCEL group the
// ASCII options of a deleted ASCII group.
TEST(GroupStore, DeletedGroupsOptionsStayWithIt) {
    struct Case {
        const char* name;
        std::vector<std::string> formats;
    };
    const std::vector<Case> cases = {{"SHEF .E before ASCII", {"SHEF", "ASCII"}},
                                     {"ASCII before SHEF", {"ASCII", "SHEF"}},
                                     {"SHEF between ASCII and ASCII", {"ASCII", "SHEF", "ASCII"}}};
    for (const Case& c : cases) {
        TGroupStore store;
        for (size_t i = 0; i < c.formats.size(); ++i) {
            const int index = static_cast<int>(i);
            TIniRecord record = GroupDefaults();
            record.Format = c.formats[i];
            store.PutGroup(record, index);
            // SHEF groups get only SHEF options, and other groups get only ASCII options, stored
            // under their own format.
            if (record.Format == "SHEF") {
                TShefRec shef = ShefDefaults();
                shef.SHEFFormat = ".E";
                shef.TimeZone = "EST";
                store.PutShefOptions(shef, index);
            } else {
                TASCIIRec ascii = AsciiDefaults();
                ascii.DateFormat = "YYYY/MM/DD";
                store.PutAsciiOptions(ascii, index, record.Format);
            }
        }
        // Deletes the first SHEF group: index 0 in the first case and index 1 in the other two.
        const int deleted = c.formats.front() == "SHEF" ? 0 : 1;
        store.DeleteGroup(deleted);
        for (int index = 0; index < store.GroupCount(); ++index) {
            const TIniRecord record = store.GetGroup(index);
            if (record.Format == "SHEF") {
                EXPECT_EQ(store.GetShefOptions(index).SHEFFormat, ".E") << c.name;
                EXPECT_EQ(store.GetAsciiOptions(index, "ASCII"), AsciiDefaults()) << c.name;
            } else {
                EXPECT_EQ(store.GetAsciiOptions(index, "ASCII").DateFormat, "YYYY/MM/DD") << c.name;
                // The index is printed because in the third case the ASCII group moved from 2 to 1
                // and must not pick up the deleted group's SHEF options.
                EXPECT_EQ(store.GetShefOptions(index), ShefDefaults()) << c.name << " " << index;
            }
        }
    }
}

TEST(GroupStore, OptionCountCutsAndGrows) {
    TGroupStore store = NumberedGroups({"ASCII", "ASCII", "SHEF"});
    // Option slot 0 stays, while slots 1 and 2 are cut and read as defaults. The groups are
    // untouched, so three remain.
    store.SetOptionCount(1);
    EXPECT_EQ(store.GetAsciiOptions(0, "ASCII").CustomText1, "a0");
    EXPECT_EQ(store.GetAsciiOptions(1, "ASCII"), AsciiDefaults());
    EXPECT_EQ(store.GetShefOptions(2), ShefDefaults());
    EXPECT_EQ(store.GroupCount(), 3);
    // Clear empties the groups, the site lists and both kinds of options.
    store.Clear();
    EXPECT_EQ(store.GroupCount(), 0);
    EXPECT_EQ(store.GetSiteList(0), nullptr);
    EXPECT_EQ(store.GetShefOptions(0), ShefDefaults());
}

} // namespace
