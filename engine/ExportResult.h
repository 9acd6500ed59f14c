#pragma once

#include "engine/ExportFailure.h"
#include "support/TimeValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TOdbcConnection;

// The databases a run reads: the primary one, and the secondary one whose
// values repair the primary series while UseSecond is on. Queries on a
// missing or closed connection fail.
struct TRunDatabases {
    TOdbcConnection* Primary = nullptr;
    TOdbcConnection* Secondary = nullptr;
    bool UseSecond = false;
};

// A sensor whose readings end well before the time its group's start moved
// to: readings that arrive later for it fall before the next window.
struct TSensorLag {
    std::string Site;
    std::string Sensor;
    // Its last reading, 0 when it gave none.
    TimeValue LastReading = 0;
    // How far the start moved past it.
    int64_t Seconds = 0;

    bool operator==(const TSensorLag&) const = default;
};

// What the export run of one group gives back.
struct TExportResult {
    // False when the run refused the group before reading anything; it has
    // posted why, and the start stays.
    bool Ran = true;
    // Records were written.
    bool DataExported = false;
    // The output file the run wrote last, its date and time parts filled in.
    std::string OutputName;
    // False when an output file could not be opened.
    bool FileOpened = true;
    // The rows the run fetched from the databases.
    int64_t RowsRead = 0;
    // Set when the run failed: its files are as they were before it and its
    // start has not moved.
    std::optional<TExportFailure> Failure;
    // The sensors the moved start left behind, each posted as a warning.
    std::vector<TSensorLag> Lags;

    bool Succeeded() const { return Ran && !Failure; }
    // Ended by the operator, its files back as they were: no failure of the group.
    bool Cancelled() const {
        return Failure && Failure->Kind() == TExportFailure::TKind::Cancelled;
    }
};
