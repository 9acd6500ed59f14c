#include "editor/StationSensorCache.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

unsigned char Capital(char c) {
    return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

// ASCII letters compare as capitals, as SameText matches names.
int CompareText(std::string_view a, std::string_view b) {
    const size_t length = std::min(a.size(), b.size());
    for (size_t i = 0; i < length; ++i) {
        const unsigned char x = Capital(a[i]);
        const unsigned char y = Capital(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

int CompareNumbers(int32_t a, int32_t b) {
    return a == b ? 0 : (a < b ? -1 : 1);
}

int32_t ViewChannel(const TStationSensorItem& item, TSiteView view) {
    return view == TSiteView::PrimaryChannel ? item.PrimaryChannel : item.RandomChannel;
}

int CompareByView(const TStationSensorItem& a, const TStationSensorItem& b, TSiteView view) {
    switch (view) {
    case TSiteView::Stations:
        break;
    case TSiteView::Sensors:
        if (const int c = CompareText(a.SensorName, b.SensorName))
            return c;
        return CompareText(a.StationID, b.StationID);
    case TSiteView::PrimaryChannel:
    case TSiteView::RandomChannel:
        if (const int c = CompareNumbers(ViewChannel(a, view), ViewChannel(b, view)))
            return c;
        break;
    default:
        if (const int c = CompareText(ViewAttribute(a, view), ViewAttribute(b, view)))
            return c;
        break;
    }
    if (const int c = CompareText(a.StationID, b.StationID))
        return c;
    return CompareText(a.SensorName, b.SensorName);
}

} // namespace

const std::string& ViewAttribute(const TStationSensorItem& item, TSiteView view) {
    static const std::string none;
    switch (view) {
    case TSiteView::Basin:
        return item.Basin;
    case TSiteView::District:
        return item.District;
    case TSiteView::City:
        return item.City;
    case TSiteView::County:
        return item.County;
    case TSiteView::State:
        return item.State;
    case TSiteView::Country:
        return item.Country;
    default:
        return none;
    }
}

void TStationSensorCache::Add(TStationSensorItem item) {
    items_.push_back(std::move(item));
}

void TStationSensorCache::Delete(size_t index) {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

void TStationSensorCache::Clear() {
    items_.clear();
}

void TStationSensorCache::Fill(const std::vector<TSiteSensorRow>& rows) {
    Clear();
    items_.reserve(rows.size());
    for (const TSiteSensorRow& row : rows)
        Add(row);
}

void TStationSensorCache::Sort(TSiteView view) {
    std::stable_sort(items_.begin(), items_.end(),
                     [view](const TStationSensorItem& a, const TStationSensorItem& b) {
                         return CompareByView(a, b, view) < 0;
                     });
}
