#pragma once

#include "engine/ExportFailure.h"

#include <cstdint>
#include <optional>
#include <string>

// The databases a run reads: the primary one, and the secondary one whose
// values repair the primary series while UseSecond is on. Each is named by
// the alias its connection is open under.
struct TRunDatabases {
    std::string Primary;
    std::string Secondary;
    bool UseSecond = false;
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

    bool Succeeded() const { return Ran && !Failure; }
};
