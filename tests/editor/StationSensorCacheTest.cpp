/*
 * Checks how TStationSensorCache orders its items for each site view, and how ViewAttribute reads
 * the attribute a view groups by. It also checks how Fill, Add, Delete and Clear change the items.
 * Sort compares station names, sensor names and text attributes without regard to letter case, and
 * compares channels as numbers.
 */
#include "editor/StationSensorCache.h"
#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes the item by value and returns the changed copy, so each list entry below is built in one
// expression.
TStationSensorItem WithCounty(TStationSensorItem item, const std::string& county, int32_t primary,
                              int32_t random) {
    item.County = county;
    item.PrimaryChannel = primary;
    item.RandomChannel = random;
    return item;
}

TEST(StationSensorCache, SortOrdersOfTheViews) {
    struct Case {
        TSiteView view;
        std::vector<std::string> order;
    };
    // Station b and sensor "rain" in small letters sort among the capitals.
    const std::vector<TStationSensorItem> items = {
        WithCounty(Item("C", "Rain"), "kern", 12, -1),
        WithCounty(Item("b", "Stage"), "", 5, 0),
        WithCounty(Item("A", "Stage"), "Kern", 100, 0),
        WithCounty(Item("A", "rain"), "Kern", 100, 0),
        WithCounty(Item("D", "Flow"), "", 5, 7),
    };
    // Sensors order by name and then station: Flow, A's rain, C's Rain, then the Stage of A and b.
    // Channels sort numerically, primary 5, 12, 100 and random -1, 0, 7, with ties going by
    // station and then sensor.
    const Case cases[] = {
        {TSiteView::Stations, {"A.rain", "A.Stage", "b.Stage", "C.Rain", "D.Flow"}},
        {TSiteView::Sensors, {"D.Flow", "A.rain", "C.Rain", "A.Stage", "b.Stage"}},
        // Empty counties first; "kern" and "Kern" equal, then by station.
        {TSiteView::County, {"b.Stage", "D.Flow", "A.rain", "A.Stage", "C.Rain"}},
        {TSiteView::PrimaryChannel, {"b.Stage", "D.Flow", "C.Rain", "A.rain", "A.Stage"}},
        {TSiteView::RandomChannel, {"C.Rain", "A.rain", "A.Stage", "b.Stage", "D.Flow"}},
    };
    for (const Case& c : cases) {
        TStationSensorCache cache = CacheOf(items);
        cache.Sort(c.view);
        EXPECT_EQ(PairsOf(cache), c.order) << SiteViewCaption(c.view);
    }
}

TEST(StationSensorCache, EachAttributeViewSortsByItsAttribute) {
    struct Case {
        TSiteView view;
        // A pointer to member lets one loop set each text attribute in turn.
        std::string TStationSensorItem::*field;
    };
    const Case cases[] = {
        {TSiteView::Basin, &TStationSensorItem::Basin},
        {TSiteView::District, &TStationSensorItem::District},
        {TSiteView::City, &TStationSensorItem::City},
        {TSiteView::County, &TStationSensorItem::County},
        {TSiteView::State, &TStationSensorItem::State},
        {TSiteView::Country, &TStationSensorItem::Country},
    };
    for (const Case& c : cases) {
        TStationSensorItem first = Item("Z", "S");
        first.*c.field = "alpha";
        TStationSensorItem second = Item("A", "S");
        // By bytes, Beta would come before alpha and station A before Z. Z.S coming first shows
        // that the attribute decides and is compared without letter case.
        second.*c.field = "Beta";
        TStationSensorCache cache = CacheOf({second, first});
        cache.Sort(c.view);
        EXPECT_EQ(PairsOf(cache), (std::vector<std::string>{"Z.S", "A.S"}))
            << SiteViewCaption(c.view);
        EXPECT_EQ(ViewAttribute(cache[0], c.view), "alpha") << SiteViewCaption(c.view);
    }
}

TEST(StationSensorCache, FillReplacesAddDeleteAndClear) {
    TStationSensorCache cache = CacheOf({Item("Old", "X")});
    TSiteSensorRow row;
    row.StationID.assign(1, 'A');
    row.SensorName = "Rain";
    row.Basin = "North";
    row.District.assign(1, 'D');
    row.City = "Ci";
    row.County = "Co";
    row.State = "St";
    row.Country = "Cn";
    row.PrimaryChannel = 4;
    row.RandomChannel = -2;
    TSiteSensorRow second;
    second.StationID.assign(1, 'B');
    second.SensorName = "Stage";
    // Fill drops Old.X and keeps the rows in the order given.
    cache.Fill({row, second});
    ASSERT_EQ(cache.Count(), 2u);
    const TStationSensorItem& item = cache[0];
    EXPECT_EQ(item.StationID + item.SensorName + item.Basin + item.District + item.City +
                  item.County + item.State + item.Country,
              "ARainNorthDCiCoStCn");
    EXPECT_EQ(item.PrimaryChannel, 4);
    EXPECT_EQ(item.RandomChannel, -2);
    cache.Add(Item("C", "Flow"));
    // Add appended C.Flow at the end, so index 1 is still B.Stage, the one removed.
    cache.Delete(1);
    EXPECT_EQ(PairsOf(cache), (std::vector<std::string>{"A.Rain", "C.Flow"}));
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0u);
}

} // namespace
