#pragma once

#include "engine/Expdata.h"
#include "engine/ExportRun.h"
#include "engine/SeriesStream.h"
#include "settings/FormatOptions.h"
#include "settings/IniRecord.h"
#include "shef/ShefELines.h"
#include "support/TimeValue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
