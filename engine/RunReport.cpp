/*
 * Forwards what the export runs report to an optional sink, pump and progress; each call does
 * nothing when its target is unset. A cancel request becomes a TExportFailure only at
 * ProcessMessages and RecordWritten, so a run ends at one of those points.
 */
#include "engine/RunReport.h"

#include "engine/ExportFailure.h"
#include "engine/RunProgress.h"
#include "support/CalendarDateTime.h"
#include "support/Format.h"
#include "support/Regional.h"
#include "support/TimeText.h"

#include <utility>

// The decoded fields are printed in the regional date-time format, in the order month, day, year,
// hour, minute, second.
std::string NoDataMessage(const std::string& start) {
    // Read without the 24-hour convention: a start stored as 24:00:00 of a day
    // would otherwise raise an error box in the middle of an unattended run.
    const TDateTimeFields fields = DecodeCalendarDateTime(TextToDateTime(start));
    return FormatText(
        "No data since last export: \"%p\"",
        {FormatText(Regional().dateTimePrint, {fields.month, fields.day, fields.year, fields.hour,
                                               fields.minute, fields.second})});
}

void TRunReport::SetMessagePump(std::function<void()> pump) {
    pump_ = std::move(pump);
}

void TRunReport::Post(const std::string& text) {
    if (sink_ != nullptr)
        sink_->PostStatus(text);
}

void TRunReport::ProcessMessages() {
    if (pump_)
        pump_();
    // Checked after the pump, so a request made while it ran is seen at once.
    ThrowIfCancelled();
}

void TRunReport::ThrowIfCancelled() const {
    if (CancelRequested())
        throw TExportFailure(TExportFailure::TKind::Cancelled, CancelledCause);
}

bool TRunReport::CancelRequested() const {
    // Without a progress, no cancel can be requested.
    return progress_ != nullptr && progress_->CancelRequested();
}

TQueryCancel* TRunReport::QueryCancel() const {
    return progress_ != nullptr ? &progress_->Queries() : nullptr;
}

void TRunReport::SiteSensorBegins(int number, int count) {
    if (progress_ != nullptr)
        progress_->SetSiteSensor(number, count);
}

void TRunReport::RowsFetched(int64_t rows) {
    if (progress_ != nullptr)
        progress_->AddRows(rows);
}

void TRunReport::WindowBegins(TimeValue start, TimeValue stop) {
    if (progress_ != nullptr)
        progress_->SetWindow(start, stop);
}

void TRunReport::RecordWritten(TimeValue t) {
    // Without a progress there is nothing to record and no request to check.
    if (progress_ == nullptr)
        return;
    progress_->Reached(t);
    ThrowIfCancelled();
}
