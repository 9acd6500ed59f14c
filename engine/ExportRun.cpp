#include "engine/Expdata.h"

#include "app/odbc/OdbcQuery.h"
#include "support/Format.h"
#include "support/Regional.h"
#include "support/TextOps.h"
#include "support/TimeText.h"

#include <exception>
#include <map>
#include <tuple>

namespace {

// Frees what a run created, also when it ends through an error.
class RunCleanup {
  public:
    explicit RunCleanup(TExpdata& engine) : engine_(engine) {}
    ~RunCleanup() {
        engine_.PrimarySeries.clear();
        engine_.SecondarySeries.clear();
        engine_.HeaderValues.reset();
        engine_.RecordLabels.reset();
        engine_.UnitLabels.reset();
    }
    RunCleanup(const RunCleanup&) = delete;
    RunCleanup& operator=(const RunCleanup&) = delete;

  private:
    TExpdata& engine_;
};

} // namespace

int32_t TExpdata::RunDigits(const std::string& site, const std::string& sensor,
                            const std::string& table) {
    // The number of decimals of a sensor does not change within a run.
    const auto key = std::make_tuple(DatabaseName, site, sensor, table);
    auto found = runDigits_.find(key);
    if (found == runDigits_.end())
        found = runDigits_.emplace(key, GetRightDigits(site, sensor, table)).first;
    return found->second;
}

std::optional<double> TExpdata::ReadRows(TOdbcQuery& query, TDataList& series,
                                         const TSiteRec& entry, const TIniRecord& group,
                                         int32_t digits, const char* rowMessage) {
    const bool postProcessed = group.DataTable == "NV_PPDATA1";
    const int timeColumn = query.ColumnIndex("TIME_TAG");
    const int valueColumn = query.ColumnIndex(postProcessed ? "PP_VALUE" : "ED_VALUE");
    const char decimalSeparator = Regional().decimalSeparator;
    std::string timeText;
    std::string valueText;
    std::optional<double> lastTag;
    // Decimals outside 0 to 9 print as 0, or as up to 9 with trailing zeros trimmed.
    while (!query.Eof()) {
        lastTag = query.DateTimeAt(timeColumn);
        const TimeValue t = DateTimeToTimeValue(*lastTag);
        SetUse24HourConvention(group.Use24Hour);
        timeText.clear();
        FormatAppend(timeText, "%j", {t});
        valueText.clear();
        FormatAppend(valueText, "%1.*r", {digits, query.FloatAt(valueColumn)});
        if (decimalSeparator != '.')
            ReplaceChar(valueText, '.', decimalSeparator);
        TakeInRow(series, t, timeText, valueText, entry.Site, entry.Sensor, group);
        query.Next();
        if (High())
            Post(FormatText(rowMessage, {entry.Site, entry.Sensor, timeText, valueText}));
    }
    return lastTag;
}

std::unique_ptr<TDataList> TExpdata::ReadSeries(TOdbcQuery& query, const TSiteRec& entry,
                                                const TIniRecord& group, TimeValue start,
                                                int32_t digits, const char* rowMessage) {
    auto series = std::make_unique<TDataList>();
    if (group.AddMissingRecords)
        PreFillSeries(*series, entry.Site, entry.Sensor, group, start);
    ReadRows(query, *series, entry, group, digits, rowMessage);
    return series;
}

bool TExpdata::RunExport(int group, std::string& outputName, bool& dataExported,
                         std::vector<std::string>& errors, bool& fileOpened) {
    ProcessMessages();
    const RunCleanup cleanup(*this);
    const TIniRecord record = groupStore_.GetGroup(group);
    const TSiteListPtr sites = groupStore_.GetSiteList(group);
    dataExported = false;
    OpenSucceeded = true;
    bool result = true;
    CurrentOutputName = record.OutputFile;
    runDigits_.clear();

    TASCIIRec options = groupStore_.GetAsciiOptions(group, record.Format);
    FillWritingDefaults(options);
    const std::string separator = SeparatorText(options);
    const bool mike11 = record.Format == "MIKE11";
    std::string columnLabels;
    if ((options.HeaderText || options.HeaderPos == "TOP") && !mike11 && sites)
        columnLabels = SiteSensorLabels(*sites, group);
    if (options.OutputHeader) {
        HeaderValues.emplace();
        RecordLabels.emplace();
        if (mike11)
            UnitLabels.emplace();
    }
    const TimeValue start = ParseTimeText(record.Start, CurrentTime());

    const int n = sites ? static_cast<int>(sites->size()) : 0;
    PrimarySeries.clear();
    PrimarySeries.resize(static_cast<size_t>(n));
    SecondarySeries.clear();
    SecondarySeries.resize(static_cast<size_t>(n));
    TOdbcQuery primaryQuery;
    TOdbcQuery secondaryQuery;

    for (int k = 0; k < n; ++k) {
        const TSiteRec& entry = (*sites)[static_cast<size_t>(k)];
        DatabaseName = PrimaryDatabaseName;
        if (!OpenDataQuery(primaryQuery, entry.Site, group, record.Start, entry.Sensor)) {
            Post(FormatText("Error 1307: Primary database query failed for \"%p.%p\"",
                            {AsciiUpper(entry.Site), AsciiUpper(entry.Sensor)}));
            continue;
        }
        auto& primary = PrimarySeries[static_cast<size_t>(k)];
        primary = ReadSeries(primaryQuery, entry, record, start,
                             RunDigits(entry.Site, entry.Sensor, record.DataTable),
                             "Primary database data for \"%p.%p\" at \"%p\", %p");
        Post(FormatText("Total records retrieved for \"%p.%p\" - %p",
                        {entry.Site, entry.Sensor, std::to_string(primary->Count())}));

        if (UseSecondDatabase) {
            DatabaseName = SecondaryDatabaseName;
            if (OpenDataQuery(secondaryQuery, entry.Site, group, record.Start, entry.Sensor)) {
                SecondarySeries[static_cast<size_t>(k)] =
                    ReadSeries(secondaryQuery, entry, record, start,
                               RunDigits(entry.Site, entry.Sensor, record.DataTable),
                               "Secondary database data for \"%p.%p\" at \"%p\", %p");
                MergeSecondary(k, record.MissingData);
            } else {
                errors.push_back(
                    FormatText("Error 1308: Secondary database query failed for \"%p.%p\"",
                               {AsciiUpper(entry.Site), AsciiUpper(entry.Sensor)}));
            }
        }

        if (options.OutputHeader) {
            if (!record.AlignData)
                HeaderValues->Append(entry.Site + "." + entry.Sensor);
            else if (mike11)
                ReadMike11Labels(entry.Site, entry.Sensor);
            else
                ReadSiteHeaderValues(entry.Site, group);
        }
    }

    const TimeValue last = record.AlignData ? BuildAlignedRows(group, n, separator)
                                            : BuildSequentialRows(group, n, separator);
    const std::string lastText = FormatText("%j", {last});
    TWriteStatus status = TWriteStatus::NoData;
    try {
        status = WriteRecords(columnLabels, group, lastText);
        dataExported = status == TWriteStatus::Written;
    } catch (const std::exception&) {
        result = false;
    }

    // The start moves on only past records that reached their file, so that a
    // failed write is exported again by the next run.
    if (!record.SkipTimeUpdate && last != 0 && result && status != TWriteStatus::ListsDiffer) {
        TIniRecord moved = groupStore_.GetGroup(group);
        moved.Start = lastText;
        groupStore_.PutGroup(moved, group);
    }
    outputName = CurrentOutputName;
    fileOpened = OpenSucceeded;
    return result;
}
