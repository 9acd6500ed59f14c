#pragma once

#include "tests/engine/EngineTestSupport.h"

#include "engine/ExportFailure.h"
#include "odbc/OdbcConnection.h"
#include "tests/dbfixture/DbFixture.h"
#include "tests/dbfixture/Process.h"
#include "tests/odbc/OdbcTestSupport.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Two sites; A has Stage (2 decimals) and Rain (1 decimal), B has Flow and
// Gate, which the secondary database also holds, and Level, also in the
// post-processed table. Rain has an off-the-hour row at 10:30 and a flagged
// row at 12:30; Stage has no row at 12:00 and runs on past midnight.
inline const char* const PrimaryRows = R"(
INSERT INTO NV_SITES (STATION_ID, SHEF_ID, BASIN) VALUES ('A', 'NVA', 'Upper Vale'), ('B', NULL, 'Nero');
INSERT INTO NV_SITESENSORS (STE_STATION_ID, SENSORNAME, RIGHT_DIGIT, MIKE11_LABEL_1, MIKE11_LABEL_2) VALUES
('A', 'Stage', '2', 'Water Level', 'm'),
('A', 'Rain', '1', 'Rainfall', 'mm'),
('B', 'Flow', '2', 'Q', 'm3/s'),
('B', 'Gate', '2', NULL, NULL),
('B', 'Level', '2', NULL, NULL);
INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE, HIGH_FLAG) VALUES
('A', 'Stage', '2004-01-05 10:00:00', 1.2, NULL),
('A', 'Stage', '2004-01-05 11:00:00', 1.3, NULL),
('A', 'Stage', '2004-01-05 13:00:00', 1.5, NULL),
('A', 'Stage', '2004-01-05 23:00:00', 1.6, NULL),
('A', 'Stage', '2004-01-06 00:00:00', 1.7, NULL),
('A', 'Stage', '2004-01-06 01:00:00', 1.8, NULL),
('A', 'Rain', '2004-01-05 10:00:00', 0, NULL),
('A', 'Rain', '2004-01-05 10:30:00', 2.5, NULL),
('A', 'Rain', '2004-01-05 11:00:00', 1, NULL),
('A', 'Rain', '2004-01-05 12:00:00', 0.5, '0'),
('A', 'Rain', '2004-01-05 12:30:00', 9.9, '1'),
('A', 'Rain', '2004-01-05 13:00:00', 0, NULL),
('B', 'Flow', '2004-01-05 10:00:00', 5.1, NULL),
('B', 'Flow', '2004-01-05 11:00:00', -1, NULL),
('B', 'Flow', '2004-01-05 13:00:00', 4.2, NULL),
('B', 'Flow', '2004-01-05 14:00:00', 4, NULL),
('B', 'Gate', '2004-01-05 10:00:00', 2, NULL),
('B', 'Gate', '2004-01-05 11:00:00', 0.5, NULL),
('B', 'Level', '2004-01-05 10:00:00', 12.3456, NULL);
INSERT INTO NV_PPDATA1 (STATION_ID, DATA_LABEL, TIME_TAG, PP_VALUE) VALUES
('B', 'Level', '2004-01-05 10:00:00', 12.3456);
)";

// The secondary database: Flow with a smaller value at 10:00, a positive one
// where the primary is negative (11:00), one where the primary has none
// (12:00), one off the hour (12:30) and a larger one at 14:00; Gate with one
// entry more than the primary and a negative value at 11:00.
inline const char* const SecondaryRows = R"(
INSERT INTO NV_SITES (STATION_ID, BASIN) VALUES ('A', 'Second Vale'), ('B', 'Nero');
INSERT INTO NV_SITESENSORS (STE_STATION_ID, SENSORNAME, RIGHT_DIGIT) VALUES
('A', 'Stage', '2'), ('A', 'Rain', '1'), ('B', 'Flow', '2'), ('B', 'Gate', '2');
INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE) VALUES
('B', 'Flow', '2004-01-05 10:00:00', 5.05),
('B', 'Flow', '2004-01-05 11:00:00', 3),
('B', 'Flow', '2004-01-05 12:00:00', 4.4),
('B', 'Flow', '2004-01-05 12:30:00', 4.5),
('B', 'Flow', '2004-01-05 14:00:00', 4.3),
('B', 'Gate', '2004-01-05 10:00:00', 1.5),
('B', 'Gate', '2004-01-05 11:00:00', -0.7),
('B', 'Gate', '2004-01-05 12:00:00', 0.8);
)";

// What RunExport hands back, and the group's start after it.
struct TRunOutcome {
    bool result = false;
    std::string outputName;
    bool dataExported = false;
    bool fileOpened = false;
    std::string start;
    // The status line of a run that failed as a whole, for a group named "G".
    std::string failure;
};

// The primary database (the test data source filled with PrimaryRows) and,
// when asked for, a secondary one: a SQLite database named in the same
// odbc.ini. Both are connected the way the application connects them.
class TExportDatabases : public TPrimaryAndSecondary {
  public:
    explicit TExportDatabases(Backend backend) : TPrimaryAndSecondary(backend, PrimaryRows) {}

    // Puts the group at index 0 of the engine's store and exports it.
    TRunOutcome Run(TExpdata& engine, const TIniRecord& record, const TASCIIRec& options,
                    const TSiteList& sites) {
        PutGroup(engine, record, options, sites);
        const TExportResult result =
            engine.RunExport(0, {PrimaryConnection(), SecondaryConnection(), SecondaryConnected()});
        TRunOutcome outcome;
        outcome.result = result.Ran;
        outcome.outputName = result.OutputName;
        outcome.dataExported = result.DataExported;
        outcome.fileOpened = result.FileOpened;
        if (result.Failure)
            outcome.failure = result.Failure->StatusLine("G");
        outcome.start = engine.GroupStore().GetGroup(0).Start;
        return outcome;
    }
};

// A group on the fixture's day: 5 January 2004 from 09:00 to 14:00, good data
// of NV_DATA1, aligned without a data interval.
inline TIniRecord FixtureGroup() {
    TIniRecord record;
    record.Format = "ASCII";
    record.AlignData = true;
    record.Start = "01/05/2004 09:00:00";
    record.Stop = "01/05/2004 14:00:00";
    record.DataTable = "NV_DATA1";
    record.OutputFile = "out.txt";
    return record;
}

// Options of a group written without a header.
inline TASCIIRec PlainOptions() {
    TASCIIRec options = AsciiDefaults();
    options.OutputHeader = false;
    return options;
}

inline const TSiteList StageAndRain = {{1, "A", "Stage"}, {2, "A", "Rain"}};
inline const TSiteList StageOnly = {{1, "A", "Stage"}};
