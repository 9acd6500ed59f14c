#pragma once

#include "editor/StationSensorCache.h"
#include "engine/DataQueries.h"

#include <string>

enum class TLoadOutcome {
    // The catalogue holds the new pairs; the tree is to be built again.
    Loaded,
    // The filter file does not exist: the message is shown and the focus goes
    // to the filter file's "Browse...".
    BadFilterFile,
    // The catalogue query failed: the message is the database's.
    QueryFailed,
};

struct TLoadResult {
    TLoadOutcome Outcome = TLoadOutcome::Loaded;
    std::string Message;
};

// Reads the filter file into the engine's filter lines and fills the
// catalogue from the catalogue query for the data table on the database.
// Without groups and without a filter file the sensor catalogue is read
// unfiltered. Unless loaded, the catalogue keeps its entries.
TLoadResult LoadOfferedSites(TDataQueries& queries, TOdbcConnection* database,
                             const std::string& filterFile, const std::string& dataTable,
                             bool groupListEmpty, TStationSensorCache& catalogue);
