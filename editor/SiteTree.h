#pragma once

#include "editor/SiteView.h"
#include "editor/StationSensorCache.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// What a node stands for, and so which icon it shows.
enum class TSiteNodeKind {
    Station,
    Sensor,
    Basin,
    District,
    City,
    County,
    State,
    Country,
    PrimaryChannel,
    RandomChannel,
};

// The root text of the entries whose first level is blank.
inline constexpr const char* NullNodeText = "<NULL>";

struct TSiteTreeNode {
    std::string Text;
    TSiteNodeKind Kind = TSiteNodeKind::Station;
    std::vector<TSiteTreeNode> Children;
    // The catalogue entry that adding from this node adds.
    std::optional<TStationSensorItem> Entry;
};

// The texts of an entry's three levels in the view; an unused level is empty.
std::array<std::string, 3> LevelTexts(const TStationSensorItem& item, TSiteView view);
std::array<TSiteNodeKind, 3> LevelKinds(TSiteView view);

// Sorts the catalogue for the view and arranges it as the view's tree: equal
// texts, in any letter case, share a node.
std::vector<TSiteTreeNode> BuildSiteTree(TStationSensorCache& catalogue, TSiteView view);
