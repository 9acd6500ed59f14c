#pragma once

#include "engine/Expdata.h"
#include "engine/ExportRun.h"
#include "engine/SeriesStream.h"
#include "settings/FormatOptions.h"
#include "settings/IniRecord.h"
#include "support/TimeValue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A SHEF line longer than this is not a valid record for the decoders.
inline constexpr size_t ShefLineLimit = 1000;

// The data interval of an .E message: its unit letter ("H" hours, "N"
// minutes, "S" seconds, empty for none) and its count of units.
struct TShefInterval {
    std::string letter;
    int32_t count = 0;

    bool operator==(const TShefInterval&) const = default;
};

// The fields of an .E message in front of its values, as they are written.
struct TShefEHead {
    std::string station;
    TimeValue first = 0;
    std::string timeZone;
    std::string units;
    std::string element;
    TShefInterval interval;
};

// The lines of one .E message, each given to the sink once it is whole, so
// that a message of any length holds one line: a single line, or, when that
// would pass the line limit, the first line and continuation lines ".E1",
// ".E2", ..., each within the limit and each value with its "/" on one line.
class TShefELines {
  public:
    using TSink = std::function<void(const std::string& line)>;

    TShefELines(const TShefEHead& head, TSink sink);
    void Add(std::string_view value);
    // Gives the last line.
    void End();

  private:
    TSink sink_;
    std::string line_;
    size_t lineStart_ = 0;
    int continuation_ = 0;
};

// The export run of SHEF groups and its .E and .A writers. The rows of a
// site's sensors are read while its lines are written, so that a run holds a
// few rows of each sensor however long its window is.
class TShefExport {
  public:
    explicit TShefExport(TExpdata& engine) : engine_(engine) {}

    // Exports one SHEF group as one unit, as the engine's RunExport does.
    TExportResult RunShefExport(int groupIndex, const TRunDatabases& databases);

    static TShefInterval ShefIntervalCode(int32_t seconds);
    // One .A line into the run's open output file.
    void WriteShefALine(TExportRun& run, const std::string& station, TimeValue t,
                        std::string_view elements, const std::string& units,
                        const std::string& timeZone);

  private:
    struct TSiteLoop;
    // An .A record: its time and its element list.
    using TRecordSink = std::function<void(TimeValue t, std::string_view elements)>;

    // The .A lines of one site, and the .E message of one site-sensor.
    void ExportSiteA(TSiteLoop& loop, const TSiteList& entries, std::string& lastText);
    void ExportE(TSiteLoop& loop, const TSiteRec& entry, std::string& lastText);
    // Give every record of the site's series, in site-list order, with each
    // sensor's element code, to sink; last becomes the last data time.
    void AlignedRecordsA(const TExportRun& run, const std::vector<TSeriesStream*>& series,
                         const std::vector<std::string>& codes, const TRecordSink& sink,
                         TimeValue& last);
    void SequentialRecordsA(const TExportRun& run, const std::vector<TSeriesStream*>& series,
                            const std::vector<std::string>& codes, const TRecordSink& sink,
                            TimeValue& last);
    std::string ShefTimeZone(const TExportRun& run, const std::string& site);
    void WriteCustomHeader(TExportRun& run, const TShefRec& options);

    TExpdata& engine_;
    // Reused from line to line, so that a line costs no allocation.
    std::string line_;
};
