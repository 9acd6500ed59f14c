#pragma once

#include "app/core/NVDatabase.h"
#include "engine/ExportResult.h"

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

class TCoreObserver;
class TIniSetup;
class TStatusLog;

// What the login dialog is given and, on OK, hands back.
struct TLoginData {
    std::string Alias;
    std::string UserName;
    std::string Password;
};
// Shows the login dialog; true for OK.
using TLoginDialog = std::function<bool(TLoginData& login)>;

// The data source names the login dialog offers, in the order the driver
// manager reports them.
std::vector<std::string> DataSourceNames();

// The primary and the secondary database with their stored credentials, the
// "Use Second Database" switch, and what the window shows of them: the data
// source labels and which Database commands are enabled.
class TDatabases {
  public:
    TDatabases(TIniSetup& setup, TStatusLog& status);

    TNVDatabase& Primary() { return primary_; }
    TNVDatabase& Secondary() { return secondary_; }
    bool UseSecondDatabase() const { return useSecondDatabase_; }
    // The databases an export run reads now.
    TRunDatabases RunDatabases() const;

    // The texts of lblDataSource1, lblSlash and lblDataSource2; the last two
    // are shown only while the secondary database is in use.
    const std::string& DataSource1Text() const { return dataSource1_; }
    const std::string& SlashText() const { return slash_; }
    const std::string& DataSource2Text() const { return dataSource2_; }
    bool SecondLabelsVisible() const { return secondLabelsVisible_; }
    // The Database commands follow each connection's real state: a failed
    // connect leaves Connect on, and the secondary's wait for its switch.
    bool PrimaryConnected() const { return primary_.IsConnected(); }
    bool SecondaryConnected() const { return secondary_.IsConnected(); }
    bool PrimaryConnectEnabled() const { return !PrimaryConnected(); }
    bool PrimaryDisconnectEnabled() const { return PrimaryConnected(); }
    bool SecondaryConnectEnabled() const { return useSecondDatabase_ && !SecondaryConnected(); }
    bool SecondaryDisconnectEnabled() const { return useSecondDatabase_ && SecondaryConnected(); }

    // The connection steps at start-up, from the settings file open at that
    // moment. True when a database connected: the window is then minimised.
    bool StartUp();
    // Where a connect failure ("Error 1312") goes: a box for a connection a
    // person asked for, the status list for scheduled ones, which never wait.
    enum class TFailureReport { Box, StatusList };
    bool ConnectPrimary(TFailureReport report = TFailureReport::Box);
    bool ConnectSecondary(TFailureReport report = TFailureReport::Box);

    // The Database commands.
    void PrimaryConnect(const TLoginDialog& login);
    void SecondaryConnect(const TLoginDialog& login);
    void PrimaryDisconnect();
    void SecondaryDisconnect();
    void ToggleUseSecondDatabase();

    // Closes both at shutdown; a failure posts "Error 1301".
    void CloseAll();

    void SetObserver(TCoreObserver* observer) { observer_ = observer; }
    // The password files given on the command line; empty for none.
    void SetPasswordFiles(const std::string& primary, const std::string& secondary);
    // The longest login and query timeout from the next reading of the
    // settings on, whatever they say: half the service's watchdog period, so
    // that a call that hangs fails before the service manager ends the
    // program. 0 for no such bound.
    void SetTimeoutLimit(std::chrono::seconds limit) { timeoutLimit_ = limit; }

  private:
    // Alias, user name and password from section, in that order; false at the
    // first one that cannot be read, keeping those read before.
    bool ReadCredentials(const char* section, TNVDatabase& database) const;
    // The login and query timeouts of section, a value that does not read
    // posted and replaced by its default, each kept within the limit.
    void ReadTimeouts(const char* section, TNVDatabase& database) const;
    std::chrono::seconds ReadTimeout(const char* section, const char* key,
                                     std::chrono::seconds defaultValue) const;
    // The password from the first source that gives one, the stored one first.
    void TakePassword(const std::string& stored, TNVDatabase& database) const;
    const TPasswordSources& SourcesOf(const TNVDatabase& database) const;
    // Writes the three keys, the password only when it is the settings file's own.
    void StoreCredentials(const char* section, const TNVDatabase& database);
    bool LoginAndConnect(const char* section, TNVDatabase& database, const TLoginDialog& login);
    bool Connect(TNVDatabase& database, TFailureReport report);
    std::function<void(const std::string&)> StartUpFailureBox(const TNVDatabase& database);
    void PostConnected(const TNVDatabase& database);
    // After a connection: a session in clear to another machine is posted,
    // once per data source.
    void CheckEncryption(const TNVDatabase& database);
    void Changed();

    TIniSetup& setup_;
    TStatusLog& status_;
    TNVDatabase primary_;
    TNVDatabase secondary_;
    TPasswordSources primarySources_ = PrimaryPasswordSources();
    TPasswordSources secondarySources_ = SecondaryPasswordSources();
    bool useSecondDatabase_ = false;
    std::chrono::seconds timeoutLimit_{0};
    std::set<std::string> cleartextPosted_;
    std::string dataSource1_;
    std::string slash_;
    std::string dataSource2_;
    bool secondLabelsVisible_ = false;
    TCoreObserver* observer_ = nullptr;
};
