#pragma once

#include "engine/DataQueries.h"
#include "engine/EngineOptions.h"
#include "engine/ExportResult.h"
#include "engine/RunReport.h"
#include "settings/GroupStore.h"
#include "support/TimeValue.h"

#include <string>
#include <vector>

class TOdbcConnection;
class TOdbcQuery;

// The export engine. It keeps the group store from which the export runs
// take each group and into which they put the moved start times, the queries
// the runs read with and the report they tell the user interface by. The
// state of one run lives in its TExportRun.
class TExpdata {
  public:
    TGroupStore& GroupStore() { return groupStore_; }
    const TGroupStore& GroupStore() const { return groupStore_; }
    TDataQueries& Queries() { return queries_; }
    TRunReport& Report() { return report_; }
    TEngineOptions& Options() { return options_; }

    // Exports an ASCII, EXCEL or MIKE11 group as one unit: a failure puts its
    // files back, keeps its start and comes back as the result's Failure.
    TExportResult RunExport(int groupIndex, const TRunDatabases& databases);

    // A sensor of a run and the latest of its rows that held a reading (0
    // for none).
    struct TSensorLastRow {
        TSiteRec entry;
        TimeValue lastRow = 0;
    };
    // Moves the start of the group at groupIndex to the run's last data time
    // last (printed as lastText, exactly at key when that has a fraction),
    // and gives the sensors whose readings, the window having begun at start,
    // end more than a data interval (an hour without one) before it, each
    // posted.
    std::vector<TSensorLag> MoveStart(int groupIndex, const TIniRecord& record, TimeValue last,
                                      const std::string& lastText, const std::string& key,
                                      TimeValue start,
                                      const std::vector<TSensorLastRow>& sensorEnds);

    // Opens a data query of the group at groupIndex from startText at the
    // current time; false when it could not be opened.
    bool OpenDataQuery(TOdbcQuery& query, TOdbcConnection* database, const std::string& site,
                       int groupIndex, const std::string& startText, const std::string& sensor);

  private:
    TGroupStore groupStore_;
    TRunReport report_;
    TDataQueries queries_{report_};
    TEngineOptions options_;
};
