#pragma once

#include "editor/SiteTree.h"
#include "editor/StationSensorCache.h"

#include <string>
#include <vector>

inline TStationSensorItem Item(const std::string& station, const std::string& sensor,
                               const std::string& basin = {}) {
    TStationSensorItem item;
    item.StationID = station;
    item.SensorName = sensor;
    item.Basin = basin;
    return item;
}

inline TStationSensorCache CacheOf(const std::vector<TStationSensorItem>& items) {
    TStationSensorCache cache;
    for (const TStationSensorItem& item : items)
        cache.Add(item);
    return cache;
}

// The entries in catalogue order as site.sensor.
inline std::vector<std::string> PairsOf(const TStationSensorCache& cache) {
    std::vector<std::string> pairs;
    for (const TStationSensorItem& item : cache.Items())
        pairs.push_back(item.StationID + "." + item.SensorName);
    return pairs;
}

inline const char* KindName(TSiteNodeKind kind) {
    constexpr const char* names[] = {"station", "sensor", "basin",   "district", "city",
                                     "county",  "state",  "country", "primary",  "random"};
    return names[static_cast<size_t>(kind)];
}

// A tree as lines: two blanks of indent per level, the text, the kind, and
// "=site.sensor" where a node carries an entry.
inline void AppendLines(const TSiteTreeNode& node, const std::string& indent,
                        std::vector<std::string>& lines) {
    std::string line = indent + node.Text + ":" + KindName(node.Kind);
    if (node.Entry)
        line += "=" + node.Entry->StationID + "." + node.Entry->SensorName;
    lines.push_back(line);
    for (const TSiteTreeNode& child : node.Children)
        AppendLines(child, indent + "  ", lines);
}

inline std::vector<std::string> TreeLines(const std::vector<TSiteTreeNode>& roots) {
    std::vector<std::string> lines;
    for (const TSiteTreeNode& root : roots)
        AppendLines(root, "", lines);
    return lines;
}
