#pragma once

#include "editor/SiteView.h"
#include "engine/SiteSensorRow.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One site-sensor pair that the editor offers, with the site's attributes:
// a row of the catalogue query as the engine reads it.
using TStationSensorItem = TSiteSensorRow;

// The attribute text a view arranges by; empty for the station, sensor and
// channel views.
const std::string& ViewAttribute(const TStationSensorItem& item, TSiteView view);

// The site catalogue: the pairs of the last catalogue query, in the order of
// the view they were last sorted for.
class TStationSensorCache {
  public:
    size_t Count() const { return items_.size(); }
    const TStationSensorItem& operator[](size_t index) const { return items_[index]; }
    const std::vector<TStationSensorItem>& Items() const { return items_; }

    void Add(TStationSensorItem item);
    void Delete(size_t index);
    void Clear();
    // Replaces the entries with the rows of a catalogue query.
    void Fill(const std::vector<TSiteSensorRow>& rows);
    // Texts compare without regard to letter case; channels as numbers.
    void Sort(TSiteView view);

  private:
    std::vector<TStationSensorItem> items_;
};
