/*
 * Checks the captions of the site views and the tree that BuildSiteTree makes from a catalogue for
 * each view. TreeLines prints every node as name:kind, adds =entry on a node that carries a
 * station.sensor entry, and indents two spaces per level. The Stations and Sensors views nest two
 * levels, and every attribute view puts the attribute value as one more level above the station.
 * Values that differ only in letter case share one node. An empty or blank value becomes <NULL>
 * and sorts first, and channel numbers sort as numbers.
 */
#include "editor/SiteTree.h"
#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SiteViews, CaptionsInTheOrderOfTheChoice) {
    const std::vector<std::string> captions(SiteViewCaptions.begin(), SiteViewCaptions.end());
    EXPECT_EQ(captions,
              (std::vector<std::string>{"View By Stations", "View By Sensors", "View By Basin",
                                        "View By District", "View By City", "View By County",
                                        "View By State", "View By Country",
                                        "View By Primary Channel", "View By Random Channel"}));
    // Each view's caption must match the list at the same index, so SiteViews and SiteViewCaptions
    // keep one order.
    for (size_t i = 0; i < SiteViews.size(); ++i)
        EXPECT_STREQ(SiteViewCaption(SiteViews[i]), SiteViewCaptions[i]) << i;
}

// Two sites share a basin, state and country in different letter cases; C
// has no attributes at all (NULL in the database); A and C both have a rain
// sensor, spelled differently.
TStationSensorCache SmallCatalogue() {
    TStationSensorItem a = Item("A", "Rain", "North");
    a.District = "D1";
    a.State = "ca";
    a.Country = "US";
    a.PrimaryChannel = 5;
    // aStage copies every attribute of A, so both rows of station A fall under the same nodes in
    // each view.
    TStationSensorItem aStage = a;
    aStage.SensorName = "Stage";
    TStationSensorItem b = Item("b", "Level", "north");
    b.City = "Town";
    b.County = "Kern";
    b.State = "CA";
    b.Country = "us";
    b.PrimaryChannel = 12;
    b.RandomChannel = 3;
    // Given out of order: the tree sorts first.
    return CacheOf({Item("C", "rain"), b, aStage, a});
}

TEST(BuildSiteTree, EachViewOnACatalogueWithNullAttributes) {
    struct Case {
        TSiteView view;
        std::vector<std::string> lines;
    };
    // The shared nodes North, ca and US take A's spelling, since station A sorts before b. Leaves
    // keep each row's own spelling, as C.rain does under Rain.
    const Case cases[] = {
        {TSiteView::Stations,
         {"A:station", "  Rain:sensor=A.Rain", "  Stage:sensor=A.Stage", "b:station",
          "  Level:sensor=b.Level", "C:station", "  rain:sensor=C.rain"}},
        {TSiteView::Sensors,
         {"Level:sensor", "  b:station=b.Level", "Rain:sensor", "  A:station=A.Rain",
          "  C:station=C.rain", "Stage:sensor", "  A:station=A.Stage"}},
        {TSiteView::Basin,
         {"<NULL>:basin", "  C:station", "    rain:sensor=C.rain", "North:basin", "  A:station",
          "    Rain:sensor=A.Rain", "    Stage:sensor=A.Stage", "  b:station",
          "    Level:sensor=b.Level"}},
        {TSiteView::District,
         {"<NULL>:district", "  b:station", "    Level:sensor=b.Level", "  C:station",
          "    rain:sensor=C.rain", "D1:district", "  A:station", "    Rain:sensor=A.Rain",
          "    Stage:sensor=A.Stage"}},
        {TSiteView::City,
         {"<NULL>:city", "  A:station", "    Rain:sensor=A.Rain", "    Stage:sensor=A.Stage",
          "  C:station", "    rain:sensor=C.rain", "Town:city", "  b:station",
          "    Level:sensor=b.Level"}},
        {TSiteView::County,
         {"<NULL>:county", "  A:station", "    Rain:sensor=A.Rain", "    Stage:sensor=A.Stage",
          "  C:station", "    rain:sensor=C.rain", "Kern:county", "  b:station",
          "    Level:sensor=b.Level"}},
        {TSiteView::State,
         {"<NULL>:state", "  C:station", "    rain:sensor=C.rain", "ca:state", "  A:station",
          "    Rain:sensor=A.Rain", "    Stage:sensor=A.Stage", "  b:station",
          "    Level:sensor=b.Level"}},
        {TSiteView::Country,
         {"<NULL>:country", "  C:station", "    rain:sensor=C.rain", "US:country", "  A:station",
          "    Rain:sensor=A.Rain", "    Stage:sensor=A.Stage", "  b:station",
          "    Level:sensor=b.Level"}},
        // Numbers in numeric order (5 before 12), and a NULL channel as 0.
        {TSiteView::PrimaryChannel,
         {"0:primary", "  C:station", "    rain:sensor=C.rain", "5:primary", "  A:station",
          "    Rain:sensor=A.Rain", "    Stage:sensor=A.Stage", "12:primary", "  b:station",
          "    Level:sensor=b.Level"}},
        {TSiteView::RandomChannel,
         {"0:random", "  A:station", "    Rain:sensor=A.Rain", "    Stage:sensor=A.Stage",
          "  C:station", "    rain:sensor=C.rain", "3:random", "  b:station",
          "    Level:sensor=b.Level"}},
    };
    for (const Case& c : cases) {
        // Each view starts from a fresh catalogue in its given, unsorted order.
        TStationSensorCache catalogue = SmallCatalogue();
        EXPECT_EQ(TreeLines(BuildSiteTree(catalogue, c.view)), c.lines) << SiteViewCaption(c.view);
    }
}

TEST(BuildSiteTree, TwoStationsOfOneBasinAndOneWithoutABasin) {
    // Basin "  " holds only spaces and lands under <NULL>, which sorts before East. Within East,
    // S1 with both its sensors comes before S2.
    TStationSensorCache catalogue =
        CacheOf({Item("S3", "Flow", "  "), Item("S2", "Stage", "East"), Item("S1", "Rain", "East"),
                 Item("S1", "Stage", "East")});
    EXPECT_EQ(TreeLines(BuildSiteTree(catalogue, TSiteView::Basin)),
              (std::vector<std::string>{"<NULL>:basin", "  S3:station", "    Flow:sensor=S3.Flow",
                                        "East:basin", "  S1:station", "    Rain:sensor=S1.Rain",
                                        "    Stage:sensor=S1.Stage", "  S2:station",
                                        "    Stage:sensor=S2.Stage"}));
}

TEST(BuildSiteTree, AnEmptySecondLevelLeavesTheEntryOnTheRoot) {
    // One row lacks a sensor, and the other lacks a station but has basin East.
    TStationSensorCache catalogue = CacheOf({Item("S1", ""), Item("", "Rain", "East")});
    // With no sensor, station S1 carries the entry S1. itself and gets no child. With no station,
    // the row sits under a <NULL> station node.
    EXPECT_EQ(
        TreeLines(BuildSiteTree(catalogue, TSiteView::Stations)),
        (std::vector<std::string>{"<NULL>:station", "  Rain:sensor=.Rain", "S1:station=S1."}));
    // In the Basin view the station level of the second row is empty, so its entry .Rain stays on
    // the East root.
    EXPECT_EQ(TreeLines(BuildSiteTree(catalogue, TSiteView::Basin)),
              (std::vector<std::string>{"<NULL>:basin", "  S1:station=S1.", "East:basin=.Rain"}));
}

TEST(BuildSiteTree, AnEmptyCatalogueGivesNoNodes) {
    TStationSensorCache catalogue;
    // No rows give no roots at all, not even a <NULL> one.
    EXPECT_TRUE(BuildSiteTree(catalogue, TSiteView::Basin).empty());
}

} // namespace
