#pragma once

#include "app/cli/CliCommand.h"

#include <string>
#include <vector>

// "zurarezi-cli export": connects, exports the named poll groups (every
// enabled one when none is named) now, writes their moved start times back
// and disconnects. The exit status: 0 no error message shown, 1 one was,
// 2 wrong use.
class TExportCommand : public TCliCommand {
  public:
    TExportCommand();

    TDetailLevel Detail() const { return detail_; }
    const std::vector<std::string>& Groups() const { return groups_; }

    std::string Usage() const override;
    int Run(const std::string& settingsFile, int& argc, char** argv) override;

  private:
    TResult TakeOperand(const std::string& operand) override;

    TDetailLevel detail_ = TDetailLevel::Medium;
    std::string passwordFile_;
    std::string secondPasswordFile_;
    std::vector<std::string> groups_;
};
