#pragma once

#include <string>

// What a view of the core (the main window, the headless program) is told.
// Each call names what changed; the view reads the new state from the core.
class TCoreObserver {
  public:
    virtual ~TCoreObserver() = default;

    // A message was posted; logLine is the stamp, four blanks and the message.
    virtual void StatusPosted(const std::string& /*logLine*/) {}
    // A line the log file could not take, shown in the status list only.
    virtual void LogWriteFailed(const std::string& /*line*/) {}
    // The status list, or the log check mark, changed.
    virtual void StatusListChanged() {}
    // The next group and time labels, or the pause and stop check marks.
    virtual void ScheduleChanged() {}
    // The data source labels, the database commands or "Use Second Database".
    virtual void DatabasesChanged() {}
    // A database connected at start-up: the window goes to its minimised state.
    virtual void MinimiseRequested() {}
    // The caption changed after another settings file was opened.
    virtual void CaptionChanged() {}
    // An export tick or run began or ended (TScheduler::Exporting).
    virtual void ExportingChanged() {}
    // A group's export ended: its activity record changed.
    virtual void ActivityChanged() {}
};
