#pragma once

#include "app/cli/CliCommand.h"
#include "app/cli/Console.h"

#include <iosfwd>
#include <string>

// "zurarezi-cli check": reads the settings file as an export does and prints
// every problem that would make its exports fail, without exporting, writing
// or taking the settings file's lock. Each problem is one line on err naming
// its group; a last line sums them up, on out when there is none. A disabled
// group's problems are shown but do not count. The exit status: 0 no
// problem, 1 problems, 2 a settings file that cannot be read.
class TCheckCommand : public TCliCommand {
  public:
    TCheckCommand(std::ostream& out, const TConsole& err);

    bool Connect() const { return connect_; }
    const std::string& PasswordFile() const { return passwordFile_; }

    std::string Usage() const override;
    int Run(const std::string& settingsFile, int& argc, char** argv) override;

  private:
    std::ostream& out_;
    TConsole err_;
    // Also connect to the databases as an export does.
    bool connect_ = false;
    std::string passwordFile_;
    std::string secondPasswordFile_;
};
