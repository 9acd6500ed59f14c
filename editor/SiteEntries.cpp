#include "editor/SiteEntries.h"

#include "support/Format.h"
#include "support/TextOps.h"

namespace {

// The site before the first "." and the sensor after it.
void SplitEntry(std::string_view entry, std::string& site, std::string& sensor) {
    ScanText(entry, "%s.%p", {&site, &sensor});
}

} // namespace

std::vector<std::string> SiteListEntries(const TSiteList* siteList, int32_t totalSites) {
    std::vector<std::string> entries;
    if (siteList == nullptr || totalSites <= 0)
        return entries;
    for (const TSiteRec& site : *siteList)
        if (!site.Site.empty() && !site.Sensor.empty())
            entries.push_back(site.Site + "." + site.Sensor);
    return entries;
}

int32_t FillSiteList(const std::vector<std::string>& entries, TSiteList& siteList) {
    siteList.clear();
    std::vector<std::string> sites;
    for (const std::string& entry : entries) {
        std::string site, sensor;
        SplitEntry(entry, site, sensor);
        int32_t number = 0;
        for (size_t i = 0; i < sites.size() && number == 0; ++i)
            if (SameText(sites[i], site))
                number = static_cast<int32_t>(i) + 1;
        if (number == 0) {
            sites.push_back(site);
            number = static_cast<int32_t>(sites.size());
        }
        siteList.push_back({number, site, sensor});
    }
    return static_cast<int32_t>(sites.size());
}

bool IsSiteEntry(std::string_view entry) {
    std::string site, sensor;
    SplitEntry(entry, site, sensor);
    return !site.empty() && !sensor.empty();
}
