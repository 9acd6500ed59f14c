#pragma once

#include <iosfwd>
#include <optional>
#include <string>

// What "database set" changes; what is not given stays as it is.
struct TDatabaseChange {
    // The data source, user and password go to the secondary database.
    bool second = false;
    std::optional<std::string> dataSource;
    std::optional<std::string> userName;
    // The password is the first line of standard input.
    bool passwordStdin = false;
    std::optional<bool> useSecond;
};

// "database show|set": shows or changes the database settings of the
// settings file while holding its lock. A password is read from standard
// input only and never shown, not even in its stored form, which can be
// deciphered. The exit status: 0 done, 1 not written, 2 wrong use.
class TIniSetup;
class TSettingsLock;

class TDatabaseCommand {
  public:
    TDatabaseCommand(std::string settingsFile, std::istream& in, std::ostream& out,
                     std::ostream& err);

    int Show();
    int Set(const TDatabaseChange& change);

  private:
    int Fail(int status, const std::string& reason);
    // Takes the settings file's lock, saying so when it has to wait, and
    // reads the file: 0, or the exit status after saying why not.
    int OpenLocked(TSettingsLock& lock, TIniSetup& setup);

    std::string settingsFile_;
    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
};
