#pragma once

#include "app/cli/CliCommand.h"

#include <string>

// "zurarezi-cli run": exports the enabled poll groups on their schedule until
// SIGINT or SIGTERM, reading the settings file again on SIGHUP, and tells a
// service manager how it goes. The exit status: 0 after a signal, 2 wrong use.
class TRunCommand : public TCliCommand {
  public:
    TRunCommand();

    TDetailLevel Detail() const { return detail_; }
    const std::string& LogFile() const { return logFile_; }

    std::string Usage() const override;
    int Run(const std::string& settingsFile, int& argc, char** argv) override;

  private:
    TDetailLevel detail_ = TDetailLevel::Medium;
    std::string logFile_;
    std::string metricsFile_;
    std::string passwordFile_;
    std::string secondPasswordFile_;
};
