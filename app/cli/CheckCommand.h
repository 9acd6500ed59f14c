#pragma once

#include "app/cli/Console.h"

#include <iosfwd>
#include <string>

class TAppCore;
struct TCliArguments;

// "zurarezi-cli check": reads the settings file as an export does and prints
// every problem that would make its exports fail, without exporting, writing
// or taking the settings file's lock. Each problem is one line on err naming
// its group; a last line sums them up, on out when there is none. A disabled
// group's problems are shown but do not count. The exit status: 0 no
// problem, 1 problems, 2 a settings file that cannot be read.
class TCheckCommand {
  public:
    TCheckCommand(TAppCore& core, std::ostream& out, const TConsole& err);

    int Run(const TCliArguments& arguments, const std::string& settingsFile);

  private:
    // A line on err, at its priority under journald.
    void Say(TMessageSeverity severity, const std::string& line);
    // A problem line, an error; counted unless it is a disabled group's,
    // which is a warning.
    void Problem(const std::string& line, bool counts = true);
    void CheckGroups();
    void CheckDatabases(bool connect);
    void Summary(const std::string& settingsFile);

    TAppCore& core_;
    std::ostream& out_;
    TConsole err_;
    int counted_ = 0;
    int uncounted_ = 0;
};
