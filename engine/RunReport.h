#pragma once

#include "engine/StatusSink.h"
#include "support/TimeValue.h"

#include <cstdint>
#include <functional>
#include <string>

class TQueryCancel;
class TRunProgress;

// What a run without data posts, naming the group's start.
std::string NoDataMessage(const std::string& start);

// How the export runs report to the user interface: the status messages they
// post, the turns they give it during long passes, how far they have got,
// and whether the operator asked them to end.
class TRunReport {
  public:
    // Where status messages go; without a sink they are dropped.
    void SetStatusSink(TStatusSink* sink) { sink_ = sink; }
    // Lets the user interface handle its pending events during long passes.
    void SetMessagePump(std::function<void()> pump);
    // Where runs report how far they have got, and learn that they are to
    // end: a run asked to end fails as a whole. None by default.
    void SetRunProgress(TRunProgress* progress) { progress_ = progress; }

    bool High() const { return sink_ != nullptr && sink_->IsHigh(); }
    void Post(const std::string& text);
    // Runs the pump; raises a TExportFailure when the run is to end.
    void ProcessMessages();
    // Raises the TExportFailure of a cancelled run when the operator asked
    // the run to end.
    void ThrowIfCancelled() const;
    bool CancelRequested() const;
    static constexpr const char* CancelledCause = "cancelled by the operator";
    // What ends the driver calls of a run's queries when it is cancelled;
    // null without a progress.
    TQueryCancel* QueryCancel() const;
    // A run reads the site-sensor number of count.
    void SiteSensorBegins(int number, int count);
    // Rows taken from a driver, told from whichever thread fetched them.
    void RowsFetched(int64_t rows);
    // The window of the run's records, and a record at t written: the run
    // ends there when it was cancelled.
    void WindowBegins(TimeValue start, TimeValue stop);
    void RecordWritten(TimeValue t);

  private:
    TStatusSink* sink_ = nullptr;
    std::function<void()> pump_;
    TRunProgress* progress_ = nullptr;
};
