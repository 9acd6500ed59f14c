#pragma once

#include "settings/IniRecord.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The selection list's entries ("SITE.SENSOR") of a group's site list: none
// unless totalSites is above 0, and only entries with both site and sensor.
std::vector<std::string> SiteListEntries(const TSiteList* siteList, int32_t totalSites);

// Whether an entry names both a site and a sensor as Save reads it: the text
// before the first "." and the text after it, neither empty.
bool IsSiteEntry(std::string_view entry);

// Replaces the site list's entries by those of the selection list, numbering
// the sites by first occurrence (letter case ignored); gives the number of
// distinct sites.
int32_t FillSiteList(const std::vector<std::string>& entries, TSiteList& siteList);
