/*
 * Checks that the poll groups loaded from an export settings file land in the engine's group
 * store, and that a start time edited there reaches the file when it is saved. It also checks that
 * a fresh load reads that time back. The store is reached only through TExpdata::GroupStore. The
 * TPollGroupTable carries the records, export record and sections that the saving calls read. A
 * load must therefore fill both the store and the table before anything is saved.
 */
#include "engine/Expdata.h"

#include "settings/IniSetup.h"
#include "settings/PollGroupTable.h"

#include "tests/settings/SettingsTestData.h"
#include "tests/testkit/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// A group's start time moved on in the engine's store reaches the file through
// the main window's copy, the way a scheduled export hands it on.
TEST(Expdata, StoreCarriesGroupsFromLoadToSave) {
    TempFolder folder;
    const std::string path = folder.File("ZURarezi.NFG");
    WriteBytes(path, CrLf({"[Export]", "TotalPollGroups=2", "PollGroups=1,2", "", "[Pollgroup:1]",
                           "Format=EXCEL", "POLL=1", "POLL1=A.Stage", "TotalSites=1", "",
                           "[Pollgroup:2]", "Format=SHEF", "RightDigits=1", "",
                           "[Primary Database Settings]", "ODBC Data Source=Main", ""}));
    TExpdata expdata;
    // The const and non-const overloads must hand out the one store, so reads through a const
    // engine see what loading wrote into it.
    EXPECT_EQ(&std::as_const(expdata).GroupStore(), &expdata.GroupStore());
    TIniSetup setup;
    TPollGroupTable table;
    ASSERT_TRUE(LoadPollGroups(setup, expdata.GroupStore(), path, table));

    TGroupStore& store = expdata.GroupStore();
    EXPECT_EQ(store.GetAsciiOptions(0, "EXCEL").Separator, "\t");
    EXPECT_EQ(store.GetShefOptions(1).RightDigits, 1);
    EXPECT_EQ(*store.GetSiteList(0), (TSiteList{{1, "A", "Stage"}}));

    TIniRecord record = store.GetGroup(1);
    record.Start = "03/04/2005 06:00:00";
    store.PutGroup(record, 1);
    // The table's copy is brought level with the store before saving, because SaveAllGroups and
    // WriteStartTimes take their records and sections from the table, not from the store.
    table.Records[1] = store.GetGroup(1);
    ASSERT_TRUE(store.SaveAllGroups(setup, path, table.ExportRecord, table.Sections));
    ASSERT_TRUE(WriteStartTimes(setup, table));

    TExpdata reloaded;
    TIniSetup again;
    TPollGroupTable loaded;
    ASSERT_TRUE(LoadPollGroups(again, reloaded.GroupStore(), path, loaded));
    // The reloaded records must equal the edited table record for record, which shows that the
    // edit survived both writes and nothing else changed.
    EXPECT_EQ(loaded.Records, table.Records);
    EXPECT_EQ(reloaded.GroupStore().GetGroup(1).Start, "03/04/2005 06:00:00");
    EXPECT_EQ(again.ReadDatabaseSetting(PrimaryDatabaseSection, DataSourceKey, ""), "Main");
}

} // namespace
