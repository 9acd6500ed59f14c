#pragma once

#include "settings/GroupStore.h"
#include "support/TimeValue.h"

#include <string>
#include <vector>

class TOdbcConnection;

// One reading of a site-sensor; a value that is not a number is NaN, a gap.
struct TSeriesPoint {
    TimeValue Time = 0;
    double Value = 0.0;
};

// A site-sensor's readings in time order, labelled "SITE.SENSOR" as the
// export labels its columns.
struct TSiteSensorSeries {
    std::string Label;
    std::vector<TSeriesPoint> Points;
};

// Reads, for the group at groupIndex of store, each of its
// site-sensors' readings from start to stop, both included, with the group's
// own data query: one query per site-sensor, in site list order. Only the
// database of the connection database is read, which callers make the
// primary one: the secondary database's repairs of an export are not shown.
// A row whose time does not read is left out, as the export leaves it out. A
// query that fails raises a TDatabaseError naming the site-sensor.
std::vector<TSiteSensorSeries> ReadGroupSeries(const TGroupStore& store, int groupIndex,
                                               TOdbcConnection* database, TimeValue start,
                                               TimeValue stop);
