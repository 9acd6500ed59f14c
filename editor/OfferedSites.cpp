#include "editor/OfferedSites.h"

#include "editor/FilterFile.h"

#include <exception>
#include <utility>
#include <vector>

namespace {

// Any name but the post-processed table's reads the sensor catalogue.
constexpr const char* SensorDataTable = "NV_DATA1";

} // namespace

TLoadResult LoadOfferedSites(TDataQueries& queries, TOdbcConnection* database,
                             const std::string& filterFile, const std::string& dataTable,
                             bool groupListEmpty, TStationSensorCache& catalogue) {
    std::string table = dataTable;
    queries.SetFilterLines({});
    if (groupListEmpty && filterFile.empty()) {
        table = SensorDataTable;
    } else {
        TFilterFile filter = ReadFilterFile(filterFile);
        if (!filter.Error.empty())
            return {TLoadOutcome::BadFilterFile, filter.Error};
        queries.SetFilterLines(std::move(filter.Lines));
    }
    try {
        const std::vector<TSiteSensorRow> rows = queries.ReadSiteCatalogue(database, table);
        catalogue.Fill(rows);
        return {};
    } catch (const std::exception& error) {
        return {TLoadOutcome::QueryFailed, error.what()};
    }
}
