#include "editor/SiteTree.h"

#include "support/TextOps.h"

#include <algorithm>

namespace {

bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

TSiteNodeKind AttributeKind(TSiteView view) {
    switch (view) {
    case TSiteView::Basin:
        return TSiteNodeKind::Basin;
    case TSiteView::District:
        return TSiteNodeKind::District;
    case TSiteView::City:
        return TSiteNodeKind::City;
    case TSiteView::County:
        return TSiteNodeKind::County;
    case TSiteView::State:
        return TSiteNodeKind::State;
    case TSiteView::Country:
        return TSiteNodeKind::Country;
    case TSiteView::PrimaryChannel:
        return TSiteNodeKind::PrimaryChannel;
    default:
        return TSiteNodeKind::RandomChannel;
    }
}

TSiteTreeNode& ChildWithText(TSiteTreeNode& parent, const std::string& text, TSiteNodeKind kind) {
    if (parent.Children.empty() || !SameText(parent.Children.back().Text, text))
        parent.Children.push_back({text, kind, {}, std::nullopt});
    return parent.Children.back();
}

} // namespace

std::array<std::string, 3> LevelTexts(const TStationSensorItem& item, TSiteView view) {
    switch (view) {
    case TSiteView::Stations:
        return {item.StationID, item.SensorName, {}};
    case TSiteView::Sensors:
        return {item.SensorName, item.StationID, {}};
    case TSiteView::PrimaryChannel:
        return {std::to_string(item.PrimaryChannel), item.StationID, item.SensorName};
    case TSiteView::RandomChannel:
        return {std::to_string(item.RandomChannel), item.StationID, item.SensorName};
    default:
        return {ViewAttribute(item, view), item.StationID, item.SensorName};
    }
}

std::array<TSiteNodeKind, 3> LevelKinds(TSiteView view) {
    switch (view) {
    case TSiteView::Stations:
        return {TSiteNodeKind::Station, TSiteNodeKind::Sensor, TSiteNodeKind::Sensor};
    case TSiteView::Sensors:
        return {TSiteNodeKind::Sensor, TSiteNodeKind::Station, TSiteNodeKind::Station};
    default:
        return {AttributeKind(view), TSiteNodeKind::Station, TSiteNodeKind::Sensor};
    }
}

std::vector<TSiteTreeNode> BuildSiteTree(TStationSensorCache& catalogue, TSiteView view) {
    catalogue.Sort(view);
    const std::array<TSiteNodeKind, 3> kinds = LevelKinds(view);
    std::vector<TSiteTreeNode> roots;
    for (const TStationSensorItem& item : catalogue.Items()) {
        const std::array<std::string, 3> texts = LevelTexts(item, view);
        const std::string first = IsBlank(texts[0]) ? NullNodeText : texts[0];
        // Sorting made equal texts adjacent, so only the last root can match.
        if (roots.empty() || !SameText(roots.back().Text, first))
            roots.push_back({first, kinds[0], {}, std::nullopt});
        TSiteTreeNode& root = roots.back();
        if (texts[1].empty()) {
            root.Entry = item;
            continue;
        }
        TSiteTreeNode& second = ChildWithText(root, texts[1], kinds[1]);
        if (texts[2].empty())
            second.Entry = item;
        else
            second.Children.push_back({texts[2], kinds[2], {}, item});
    }
    return roots;
}
