#pragma once

#include <array>
#include <cstddef>

// The arrangements of the offered sites and sensors, in the order the view
// choice lists them.
enum class TSiteView {
    Stations,
    Sensors,
    Basin,
    District,
    City,
    County,
    State,
    Country,
    PrimaryChannel,
    RandomChannel,
};

inline constexpr std::array<const char*, 10> SiteViewCaptions = {
    "View By Stations",       "View By Sensors", "View By Basin",
    "View By District",       "View By City",    "View By County",
    "View By State",          "View By Country", "View By Primary Channel",
    "View By Random Channel",
};

inline constexpr std::array<TSiteView, 10> SiteViews = {
    TSiteView::Stations,       TSiteView::Sensors,       TSiteView::Basin, TSiteView::District,
    TSiteView::City,           TSiteView::County,        TSiteView::State, TSiteView::Country,
    TSiteView::PrimaryChannel, TSiteView::RandomChannel,
};

inline const char* SiteViewCaption(TSiteView view) {
    return SiteViewCaptions[static_cast<size_t>(view)];
}
