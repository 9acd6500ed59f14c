#include "engine/Expdata.h"

#include "odbc/DatabaseError.h"
#include "odbc/OdbcQuery.h"
#include "engine/ExportFailure.h"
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
    for (; !query.Eof(); query.Next()) {
        const std::optional<double> tag = query.TryDateTimeAt(timeColumn);
        if (!tag) {
            Post(FormatText("Time \"%p\" of \"%p.%p\" is not a date and time; the row is left out",
                            {query.TextAt(timeColumn), entry.Site, entry.Sensor}));
            continue;
        }
        const TimeValue t = DateTimeToTimeValue(*tag);
        SetUse24HourConvention(group.Use24Hour);
        timeText.clear();
        FormatAppend(timeText, "%j", {t});
        const std::optional<double> value = query.TryFloatAt(valueColumn);
        if (!value) {
            // One bad cell must not hold back the group's other readings.
            Post(FormatText("Value \"%p\" of \"%p.%p\" at \"%p\" is not a number; taken as missing",
                            {query.TextAt(valueColumn), entry.Site, entry.Sensor, timeText}));
            continue;
        }
        valueText.clear();
        FormatAppend(valueText, "%1.*r", {digits, *value});
        if (decimalSeparator != '.')
            ReplaceChar(valueText, '.', decimalSeparator);
        // The last data time is that of the last row the series took.
        if (TakeInRow(series, t, timeText, valueText, entry.Site, entry.Sensor, group))
            lastTag = tag;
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

std::unique_ptr<TDataList> TExpdata::ReadSensor(TOdbcQuery& query, const TSiteRec& entry, int group,
                                                const TIniRecord& intake, TimeValue start,
                                                int32_t digits, const char* rowMessage,
                                                const char* failureMessage) {
    std::string reason = TryOpenDataQuery(query, entry.Site, group, intake.Start, entry.Sensor);
    if (reason.empty()) {
        try {
            return ReadSeries(query, entry, intake, start, digits, rowMessage);
        } catch (const TDatabaseError& error) {
            reason = error.what();
        }
    }
    throw TExportFailure(
        TExportFailure::TKind::Complete,
        FormatText(failureMessage, {AsciiUpper(entry.Site), AsciiUpper(entry.Sensor)}) + ": " +
            reason);
}

void TExpdata::CheckGroup(const TIniRecord& group) {
    const auto refuse = [](const std::string& reason) {
        throw TExportFailure(TExportFailure::TKind::Other, reason);
    };
    // The table name is the one setting pasted into the SQL text: only the
    // two data tables may get there.
    const std::string table = AsciiUpper(group.DataTable);
    if (table != "NV_DATA1" && table != "NV_PPDATA1")
        refuse(
            FormatText("DataTable \"%p\" is neither NV_DATA1 nor NV_PPDATA1", {group.DataTable}));
    // A typo would otherwise read as 1985 or as this hour.
    for (const auto& [key, text] : {std::pair{"Start", &group.Start}, {"Stop", &group.Stop}}) {
        if (!IsTimeText(*text))
            refuse(FormatText("%p \"%p\" is neither a time keyword nor a date-time "
                              "mm/dd/yyyy hh:mm:ss",
                              {std::string(key), *text}));
    }
    const std::string format = AsciiUpper(group.Format);
    if (group.AddMissingRecords && group.DataInterval == 0 && format != "SHEF")
        refuse("Add Missing records checked, but Data Interval is 00:00:00. Please specify a Data "
               "Interval.");
}

bool TExpdata::RunExport(int group, std::string& outputName, bool& dataExported,
                         std::vector<std::string>& /*errors*/, bool& fileOpened) {
    ProcessMessages();
    const RunCleanup cleanup(*this);
    const TIniRecord record = groupStore_.GetGroup(group);
    const TSiteListPtr sites = groupStore_.GetSiteList(group);
    dataExported = false;
    OpenSucceeded = true;
    CurrentOutputName = record.OutputFile;
    runDigits_.clear();
    TimeValue last = 0;
    std::string lastText;
    TWriteStatus status = TWriteStatus::NoData;
    try {
        CheckGroup(record);
        // Times are read under this group's own convention, never the last group's.
        SetUse24HourConvention(record.Use24Hour);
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
            auto& primary = PrimarySeries[static_cast<size_t>(k)];
            primary = ReadSensor(primaryQuery, entry, group, record, start,
                                 RunDigits(entry.Site, entry.Sensor, record.DataTable),
                                 "Primary database data for \"%p.%p\" at \"%p\", %p",
                                 "Error 1307: Primary database query failed for \"%p.%p\"");
            Post(FormatText("Total records retrieved for \"%p.%p\" - %p",
                            {entry.Site, entry.Sensor, std::to_string(primary->Count())}));

            if (UseSecondDatabase) {
                // A secondary query that fails would leave values unrepaired for
                // good, since the start moves past them: the run fails instead.
                DatabaseName = SecondaryDatabaseName;
                SecondarySeries[static_cast<size_t>(k)] =
                    ReadSensor(secondaryQuery, entry, group, record, start,
                               RunDigits(entry.Site, entry.Sensor, record.DataTable),
                               "Secondary database data for \"%p.%p\" at \"%p\", %p",
                               "Error 1308: Secondary database query failed for \"%p.%p\"");
                MergeSecondary(k, record.MissingData);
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

        last = record.AlignData ? BuildAlignedRows(group, n, separator)
                                : BuildSequentialRows(group, n, separator);
        lastText = FormatText("%j", {last});
        status = WriteRecords(columnLabels, group, lastText);
        CommitOutput();
    } catch (...) {
        FailRun(std::current_exception());
    }
    dataExported = status == TWriteStatus::Written;

    if (!record.SkipTimeUpdate && last != 0 && status != TWriteStatus::ListsDiffer) {
        TIniRecord moved = groupStore_.GetGroup(group);
        moved.Start = lastText;
        groupStore_.PutGroup(moved, group);
    }
    outputName = CurrentOutputName;
    fileOpened = OpenSucceeded;
    return true;
}
