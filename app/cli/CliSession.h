#pragma once

#include "app/cli/Console.h"
#include "app/cli/LogPrinter.h"
#include "app/core/AppCore.h"
#include "support/Result.h"

#include <QCoreApplication>

#include <optional>
#include <string>

// What a command that works through the core runs in: the Qt application,
// whose event loop the scheduler and the databases use, and the core.
class TCliSession {
  public:
    TCliSession(int& argc, char** argv);
    ~TCliSession();
    TCliSession(const TCliSession&) = delete;
    TCliSession& operator=(const TCliSession&) = delete;

    TAppCore& Core() { return core_; }
    // The core's reading of the settings file, with the file's own reason
    // when it gives one.
    TResult LoadSettings(const std::string& settingsFile);
    // From now to the session's end the core's status lines go to out, its
    // warnings and errors to standard error, and its boxes become lines.
    TLogPrinter& PrintStatus(const TConsole& out);

  private:
    QCoreApplication application_;
    TAppCore core_;
    std::optional<TLogPrinter> printer_;
};
