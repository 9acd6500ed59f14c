#pragma once

#include "app/cli/CliCommand.h"

#include <string>

class TCliSession;

// "zurarezi-cli groups": lists the poll groups of the settings file, when
// they are exported next and what is wrong with them, as lines or as JSON.
class TGroupsCommand : public TCliCommand {
  public:
    TGroupsCommand();

    std::string Usage() const override;
    int Run(const std::string& settingsFile, int& argc, char** argv) override;

    // The listing, which "group list" gives too.
    static int List(TCliSession& session, const std::string& settingsFile, bool json);

  private:
    bool json_ = false;
};
