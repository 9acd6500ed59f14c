/*
 * Turns a sensor's query rows into readings for the series stream. Each row is counted, its time
 * read, and its value checked and printed with the group's decimals and the regional separator.
 * Rows with an unreadable time or value are skipped and reported. A database error while reading
 * ends the stream and becomes a TExportFailure with the failure text and the driver's reason.
 */
#include "engine/QueryRows.h"

#include "engine/ExportFailure.h"
#include "engine/GroupSettings.h"
#include "engine/RowSource.h"
#include "engine/RunReport.h"
#include "odbc/DatabaseError.h"
#include "odbc/OdbcQuery.h"
#include "support/Format.h"
#include "support/Regional.h"
#include "support/TextOps.h"
#include "support/TimeText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

// entry and group are kept as copies, while report, rows and rowsRead are held by reference and
// must outlive the object.
TQueryRows::TQueryRows(TRunReport& report, TRowSource& rows, const TSiteRec& entry,
                       const TIniRecord& group, int32_t digits, const char* rowMessage,
                       std::string failure, int64_t& rowsRead)
    : report_(report), rows_(rows), entry_(entry), group_(group), digits_(digits),
      rowMessage_(rowMessage), failure_(std::move(failure)), rowsRead_(rowsRead),
      // With missing records the slots take the rows, reporting those off the grid.
      gridOnly_(!group.AddMissingRecords && IntervalOf(group) != 0),
      notReadings_(report, entry,
                   "%p values of \"%p.%p\" from \"%p\" to \"%p\" are not readings (empty, not a "
                   "number or too large); taken as missing") {}

bool TQueryRows::Read(TReading& reading) {
    // After the end or a failure, Read answers false without touching the source again.
    if (ended_)
        return false;
    try {
        return ReadRow(reading);
    } catch (const TDatabaseError& error) {
        // Marked ended before the throw, so a later Read does not query the failed source.
        ended_ = true;
        throw TExportFailure(TExportFailure::TKind::Complete,
                             failure_ + ": " + EscapeControls(error.what()));
    }
}

// A cancel is answered and the user interface gets its turn every block of
// rows, which costs nothing per row.
void TQueryRows::CountRow() {
    constexpr int64_t RowsPerTurn = 1024;
    // rowsRead_ belongs to the caller and adds up every row read, including rows left out.
    ++rowsRead_;
    if (++sinceTurn_ == RowsPerTurn) {
        sinceTurn_ = 0;
        report_.ProcessMessages();
    }
}

std::string TQueryRows::NotReading(std::string_view text, const std::string& time,
                                   double& value) const {
    // A double keeps 15 significant digits: beyond them a printed value would
    // show digits no sensor measured, and 1E308 would print 309 of them.
    constexpr double LargestReading = 1e15;
    // A value that is empty or only spaces is reported as empty before any parsing.
    if (text.find_first_not_of(' ') == std::string_view::npos)
        return FormatText("Value of \"%p.%p\" at \"%p\" is empty; taken as missing",
                          {entry_.Site, entry_.Sensor, time});
    const char* problem = nullptr;
    const std::optional<double> number = TOdbcQuery::FloatFromText(text);
    if (!number || !std::isfinite(*number))
        problem = "Value \"%p\" of \"%p.%p\" at \"%p\" is not a number; taken as missing";
    else if (std::fabs(*number) >= LargestReading)
        problem = "Value \"%p\" of \"%p.%p\" at \"%p\" is too large to be a reading; taken as "
                  "missing";
    if (problem != nullptr)
        return FormatText(problem, {EscapeControls(text), entry_.Site, entry_.Sensor, time});
    value = *number;
    return {};
}

bool TQueryRows::ReadRow(TReading& reading) {
    // The separator is looked up once per call instead of once per row.
    const char decimalSeparator = Regional().decimalSeparator;
    for (;;) {
        if (!rows_.Next()) {
            ended_ = true;
            notReadings_.Report();
            return false;
        }
        CountRow();
        TimeValue t = 0;
        if (!TimeTagSeconds(rows_.Time(), t)) {
            // A bad time is posted at once, while bad values are gathered in notReadings_ and
            // reported together when the rows end.
            report_.Post(
                FormatText("Time \"%p\" of \"%p.%p\" is not a date and time; the row is left out",
                           {EscapeControls(rows_.Time()), entry_.Site, entry_.Sensor}));
            continue;
        }
        reading.timeText.clear();
        FormatAppend(reading.timeText, "%j", {t}, group_.Use24Hour);
        double value = 0;
        if (const std::string line = NotReading(rows_.Value(), reading.timeText, value);
            !line.empty()) {
            // One bad cell must not hold back the group's other readings.
            notReadings_.Add(line, reading.timeText);
            continue;
        }
        // Set before the grid test, so off-grid readings also move the last row time.
        lastRowTime_ = t;
        // Decimals outside 0 to 9 print as 0, or as up to 9 with trailing zeros trimmed.
        reading.value.clear();
        FormatAppend(reading.value, "%1.*r", {digits_, value});
        // For example, "12.5" becomes "12,5" where the comma is the separator.
        if (decimalSeparator != '.')
            ReplaceChar(reading.value, '.', decimalSeparator);
        if (report_.High())
            report_.Post(FormatText(rowMessage_,
                                    {entry_.Site, entry_.Sensor, reading.timeText, reading.value}));
        // An off-grid row is dropped only after its row message and its time were taken.
        if (gridOnly_ && !OnGrid(t, group_))
            continue;
        reading.time = t;
        // The key keeps the time text exactly as the source gave it.
        reading.key.assign(rows_.Time());
        return true;
    }
}
