#include "editor/OfferedSites.h"

#include "editor/FilterFile.h"

#include <exception>
#include <utility>
#include <vector>

namespace {

// Any name but the post-processed table's reads the sensor catalogue.
constexpr const char* SensorDataTable = "NV_DATA1";

} // namespace

TLoadResult LoadOfferedSites(TExpdata& engine, TOdbcConnection* database,
                             const std::string& filterFile, const std::string& dataTable,
                             bool groupListEmpty, TStationSensorCache& catalogue) {
    std::string table = dataTable;
    engine.SetFilterLines({});
    if (groupListEmpty && filterFile.empty()) {
        table = SensorDataTable;
    } else {
        TFilterFile filter = ReadFilterFile(filterFile);
        if (!filter.Error.empty())
            return {TLoadOutcome::BadFilterFile, filter.Error};
        engine.SetFilterLines(std::move(filter.Lines));
    }
    try {
        const std::vector<TSiteSensorRow> rows = engine.ReadSiteCatalogue(database, table);
        catalogue.Fill(rows);
        return {};
    } catch (const std::exception& error) {
        return {TLoadOutcome::QueryFailed, error.what()};
    }
}
