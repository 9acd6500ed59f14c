#pragma once

#include "app/cli/Console.h"
#include "app/core/CoreObserver.h"

#include <functional>
#include <string>

class TStatusLog;

// Status messages as log lines: status lines to one stream (standard output,
// or standard error where standard output carries a listing), warnings and
// errors to standard error. Notes whether an error message of the program
// ("Error 13..") went by.
class TLogPrinter : public TCoreObserver {
  public:
    TLogPrinter(const TStatusLog& status, TConsole statusOut, TConsole problemsOut);

    void StatusPosted(const std::string& logLine) override { Print(logLine); }
    void LogWriteFailed(const std::string& line) override { Print(line); }
    void ScheduleChanged() override;
    void ExportingChanged() override;
    void OnScheduleChanged(std::function<void()> changed) { scheduleChanged_ = std::move(changed); }
    void OnExportingChanged(std::function<void()> changed) {
        exportingChanged_ = std::move(changed);
    }
    // Error boxes have no one to answer them here: they become log lines,
    // printed on the main thread like every other.
    void ShowBox(const std::string& text);
    bool ErrorSeen() const { return errorSeen_; }

  private:
    void Print(const std::string& line);

    const TStatusLog& status_;
    TConsole statusOut_;
    TConsole problemsOut_;
    bool errorSeen_ = false;
    std::function<void()> scheduleChanged_;
    std::function<void()> exportingChanged_;
};
