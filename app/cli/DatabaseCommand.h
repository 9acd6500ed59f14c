#pragma once

#include "app/cli/CliCommand.h"

#include <iosfwd>
#include <optional>
#include <string>

class TIniSetup;
class TSettingsLock;

// "zurarezi-cli database show|set": shows or changes the database settings
// of the settings file while holding its lock. A password is read from
// standard input only and never shown, not even in its stored form, which
// can be deciphered. The exit status: 0 done, 1 not written, 2 wrong use.
class TDatabaseCommand : public TCliCommand {
  public:
    TDatabaseCommand(std::istream& in, std::ostream& out, std::ostream& err);

    std::string Usage() const override;
    int Run(const std::string& settingsFile, int& argc, char** argv) override;

  private:
    // What "database set" changes; what is not given stays as it is.
    struct TChange {
        // The data source, user and password go to the secondary database.
        bool second = false;
        std::optional<std::string> dataSource;
        std::optional<std::string> userName;
        // The password is the first line of standard input.
        bool passwordStdin = false;
        std::optional<bool> useSecond;
    };

    TResult Check() const override;
    int Show(const std::string& settingsFile);
    int Set(const std::string& settingsFile);
    int Fail(int status, const std::string& reason);
    // Takes the settings file's lock, saying so when it has to wait, and
    // reads the file: 0, or the exit status after saying why not.
    int OpenLocked(const std::string& settingsFile, TSettingsLock& lock, TIniSetup& setup);

    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
    TChange change_;
};
