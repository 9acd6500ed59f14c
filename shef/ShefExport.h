#pragma once

#include "engine/Expdata.h"
#include "engine/ExportRun.h"
#include "engine/TextList.h"
#include "settings/FormatOptions.h"
#include "settings/IniRecord.h"
#include "support/TimeValue.h"

#include <cstddef>
#include <cstdint>
#include <optional>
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

// The lines of one .E message: a single line, or, when that would pass the
// line limit, the first line and continuation lines ".E1", ".E2", ..., each
// within the limit and each value with its "/" on one line.
std::vector<std::string> ShefELines(const TShefEHead& head, const TTextList& values);

// The state of one SHEF run: the engine's, and the open name carried from one
// message to the next, so that they go on in the file that is open.
class TShefRun : public TExportRun {
  public:
    using TExportRun::TExportRun;

    std::string KeptOpenName;
};

// The export run of SHEF groups and its .E and .A writers.
class TShefExport {
  public:
    explicit TShefExport(TExpdata& engine) : engine_(engine) {}

    // Exports one SHEF group as one unit, as the engine's RunExport does.
    TExportResult RunShefExport(int group, const TRunDatabases& databases);

    // The .E message of the series in the run's RowTimes and RowTexts. No
    // status when the group has no data interval: nothing is written then.
    std::optional<TWriteStatus> WriteShefE(TShefRun& run, const std::string& site,
                                           const std::string& sensor, const std::string& lastText);
    std::string ShefTimeZone(const TShefRun& run, const std::string& site);
    static TShefInterval ShefIntervalCode(int32_t seconds);

    // Turn the site's series (the run's PrimarySeries[0..m-1]) into .A records
    // in its RowTimes and RowTexts, and give the last data time in last.
    void BuildShefAlignedRows(TShefRun& run, const TSiteList& entries, int m, TimeValue& last);
    void BuildShefSequentialRows(TShefRun& run, const TSiteList& entries, int m, TimeValue& last);
    TWriteStatus WriteShefA(TShefRun& run, const std::string& site, const std::string& lastText);
    void WriteShefALine(TShefRun& run, const std::string& station, TimeValue t,
                        std::string_view elements, const std::string& units,
                        const std::string& timeZone);

  private:
    struct TSiteLoop;

    void TakeInA(TSiteLoop& loop, const TSiteRec& entry, int k);
    // The sensor's decimals; a lookup that fails fails the run as its query would.
    int32_t Digits(TOdbcConnection* database, const TSiteRec& entry, int32_t fallback,
                   const char* failureMessage);
    void ExportE(TSiteLoop& loop, const TSiteRec& entry, std::string& lastText);
    void WriteCustomHeader(TShefRun& run, const TShefRec& options);
    const std::string& ElementCode(const TShefRun& run,
                                   std::vector<std::optional<std::string>>& codes,
                                   const TSiteList& entries, int i);

    TExpdata& engine_;
    // Reused from line to line, so that a line costs no allocation.
    std::string line_;
};
