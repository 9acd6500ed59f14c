/*
 * Checks TSiteSelection, the ordered list of station.sensor entries taken from nodes that
 * BuildSiteTree makes and then edited by index. Every call returns a TSelectionChange: Changed
 * says the entries differ, and ClearsSaved says the group counts as changed. The two flags part
 * ways when a call acts but alters nothing. Entries are compared without regard to letter case, so
 * a spelling already present blocks any other.
 */
#include "editor/SiteSelection.h"
#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using TEntries = std::vector<std::string>;

// The wording is compared byte for byte, so any rewording must change this test too.
TEST(SiteSelection, DeleteQuestion) {
    EXPECT_STREQ(DeleteSiteSensorQuestion, "Are you sure you want to delete this Site and Sensor?");
}

TEST(SiteSelection, AddingFromAStationAddsItsSensorsInOrder) {
    TStationSensorCache catalogue = CacheOf({Item("S", "B"), Item("S", "A")});
    const std::vector<TSiteTreeNode> tree = BuildSiteTree(catalogue, TSiteView::Stations);
    // The Stations view sorts B after A, so adding the station takes its sensors in tree order,
    // not in catalogue order.
    ASSERT_EQ(TreeLines(tree), (TEntries{"S:station", "  A:sensor=S.A", "  B:sensor=S.B"}));
    TSiteSelection selection;
    const TSelectionChange change = selection.Add(&tree[0]);
    EXPECT_EQ(selection.Entries(), (TEntries{"S.A", "S.B"}));
    EXPECT_TRUE(change.Changed);
    EXPECT_TRUE(change.ClearsSaved);
}

TEST(SiteSelection, NoEntryTwiceInAnyLetterCase) {
    TStationSensorCache catalogue = CacheOf({Item("S", "A"), Item("T", "Rain")});
    const std::vector<TSiteTreeNode> tree = BuildSiteTree(catalogue, TSiteView::Stations);
    const TSiteTreeNode& sensorA = tree[0].Children[0];
    TSiteSelection selection;
    // tree[1] is station T, whose entry T.Rain matches t.RAIN ignoring case, so adding it below
    // changes nothing.
    selection.Assign({"t.RAIN"});
    EXPECT_TRUE(selection.Add(&sensorA).Changed);
    const TSelectionChange again = selection.Add(&sensorA);
    EXPECT_FALSE(again.Changed);
    EXPECT_FALSE(again.ClearsSaved);
    EXPECT_FALSE(selection.Add(&tree[1]).Changed);
    EXPECT_EQ(selection.Entries(), (TEntries{"t.RAIN", "S.A"}));
    // The add button marks the group changed even when nothing is added.
    const TSelectionChange button = selection.AddByButton(&tree[1]);
    EXPECT_FALSE(button.Changed);
    EXPECT_TRUE(button.ClearsSaved);
    EXPECT_EQ(selection.Entries(), (TEntries{"t.RAIN", "S.A"}));
}

// A catalogue row without a station or without a sensor name would make half
// an entry, in every view that offers it.
TEST(SiteSelection, RowsWithoutStationOrSensorAddNothing) {
    TStationSensorCache catalogue = CacheOf({Item("T", ""), Item("", "Rain"), Item("S", "A")});
    for (const TSiteView view : {TSiteView::Stations, TSiteView::Sensors, TSiteView::Basin}) {
        const std::vector<TSiteTreeNode> tree = BuildSiteTree(catalogue, view);
        TSiteSelection selection;
        // Across all roots only S.A comes in, and each single root gives either S.A or nothing.
        selection.AddAll(tree);
        EXPECT_EQ(selection.Entries(), (TEntries{"S.A"})) << static_cast<int>(view);
        for (const TSiteTreeNode& root : tree) {
            TSiteSelection one;
            one.Add(&root);
            for (const std::string& entry : one.Entries())
                EXPECT_EQ(entry, "S.A") << static_cast<int>(view);
        }
    }
}

TEST(SiteSelection, AddAllTakesEveryRootInOrder) {
    TStationSensorCache catalogue =
        CacheOf({Item("B", "Rain", "x"), Item("A", "Stage", "y"), Item("A", "Rain", "y")});
    const std::vector<TSiteTreeNode> tree = BuildSiteTree(catalogue, TSiteView::Basin);
    TSiteSelection selection;
    selection.Assign({"a.rain"});
    const TSelectionChange change = selection.AddAll(tree);
    // Basin x with B.Rain comes before basin y. A.Rain matches a.rain ignoring case, so only
    // B.Rain and A.Stage are appended after it.
    EXPECT_EQ(selection.Entries(), (TEntries{"a.rain", "B.Rain", "A.Stage"}));
    EXPECT_TRUE(change.Changed);
    EXPECT_TRUE(change.ClearsSaved);
}

TEST(SiteSelection, Commands) {
    struct Case {
        const char* name;
        TEntries before;
        std::function<TSelectionChange(TSiteSelection&)> command;
        TEntries after;
        bool changed;
        bool clearsSaved;
    };
    using S = TSiteSelection;
    const TEntries abcd = {"a.1", "b.1", "c.1", "d.1"};
    // Every command run on a list sets ClearsSaved even when nothing changes; only Add with no
    // node leaves both flags false.
    const Case cases[] = {
        {"add without a node", abcd, [](S& s) { return s.Add(nullptr); }, abcd, false, false},
        {"add button without a node", abcd, [](S& s) { return s.AddByButton(nullptr); }, abcd,
         false, true},
        {"remove several",
         abcd,
         [](S& s) {
             // Indices 3 and 1 drop d.1 and b.1, and 9 lies past the end, so it is passed over.
             return s.Remove({3, 1, 9});
         },
         {"a.1", "c.1"},
         true,
         true},
        {"remove nothing selected", abcd, [](S& s) { return s.Remove({}); }, abcd, false, true},
        {"remove all", abcd, [](S& s) { return s.RemoveAll(); }, {}, true, true},
        {"remove all of none", {}, [](S& s) { return s.RemoveAll(); }, {}, false, true},
        {"delete the first selected",
         abcd,
         [](S& s) {
             // Of indices 2 and 1, only the entry at 1, b.1, goes.
             return s.Delete({2, 1});
         },
         {"a.1", "c.1", "d.1"},
         true,
         true},
        {"delete nothing selected", abcd, [](S& s) { return s.Delete({}); }, abcd, false, true},
        {"move up",
         abcd,
         [](S& s) {
             // Only c.1 at index 2 moves up one place, and d.1 stays at index 3.
             return s.MoveUp({2, 3});
         },
         {"a.1", "c.1", "b.1", "d.1"},
         true,
         true},
        {"move up the first", abcd,
         [](S& s) {
             // Index 0 is already on top, and the list stays as it was; index 2 does not move
             // either.
             return s.MoveUp({0, 2});
         },
         abcd, false, true},
        {"move up nothing selected", abcd, [](S& s) { return s.MoveUp({}); }, abcd, false, true},
        {"move down",
         abcd,
         [](S& s) {
             // Only c.1 at index 2 moves, swapping places with d.1 below it.
             return s.MoveDown({2, 3});
         },
         {"a.1", "b.1", "d.1", "c.1"},
         true,
         true},
        {"move down the last", abcd, [](S& s) { return s.MoveDown({3}); }, abcd, false, true},
        {"move down out of range", abcd, [](S& s) { return s.MoveDown({7}); }, abcd, false, true},
    };
    // A fresh selection per case keeps one command's result out of the next, and the case name
    // tags each failure.
    for (const Case& c : cases) {
        TSiteSelection selection;
        selection.Assign(c.before);
        const TSelectionChange change = c.command(selection);
        EXPECT_EQ(selection.Entries(), c.after) << c.name;
        EXPECT_EQ(change.Changed, c.changed) << c.name;
        EXPECT_EQ(change.ClearsSaved, c.clearsSaved) << c.name;
    }
}

} // namespace
