#include "app/cli/SiteListing.h"

#include <gtest/gtest.h>

namespace {

TSiteTreeNode Node(const std::string& text, std::vector<TSiteTreeNode> children,
                   std::optional<std::pair<std::string, std::string>> entry = {}) {
    TSiteTreeNode node;
    node.Text = text;
    node.Children = std::move(children);
    if (entry) {
        node.Entry.emplace();
        node.Entry->StationID = entry->first;
        node.Entry->SensorName = entry->second;
    }
    return node;
}

// A basin view: the sensor nodes carry the entries, the upper levels none.
const std::vector<TSiteTreeNode> Basins = {
    Node("North",
         {Node("A", {Node("Rain", {}, {{"A", "Rain"}}), Node("Level.1", {}, {{"A", "Level.1"}})})}),
    Node("<NULL>", {Node("C", {Node("Flow", {}, {{"C", "Flow"}})})}),
};

TEST(SiteListing, TreeIndentsEachLevel) {
    EXPECT_EQ(SiteTreeText(Basins), "North\n  A\n    Rain\n    Level.1\n<NULL>\n  C\n    Flow\n");
    EXPECT_EQ(SiteTreeText({}), "");
}

TEST(SiteListing, FlatListsTheEntriesInTreeOrder) {
    EXPECT_EQ(FlatSiteText(Basins), "A.Rain\nA.Level.1\nC.Flow\n");
    // A root that carries its entry itself, as with an empty second level.
    EXPECT_EQ(FlatSiteText({Node("B", {}, {{"B", "Gate"}})}), "B.Gate\n");
}

} // namespace
