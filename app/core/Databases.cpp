#include "app/core/Databases.h"

#include "app/core/CoreMessages.h"
#include "app/core/CoreObserver.h"
#include "app/core/MainThread.h"
#include "app/core/Password.h"
#include "app/core/SessionEncryption.h"
#include "app/core/StatusLog.h"
#include "engine/Messages.h"
#include "odbc/OdbcEnvironment.h"
#include "settings/IniSetup.h"
#include "settings/IniValues.h"
#include "support/Format.h"
#include "support/UserMessages.h"

#include <exception>
#include <optional>

namespace {

constexpr const char* CredentialsNotReadText = "Database settings \"%p\" not read: %p";
constexpr const char* CredentialsNotSavedText = "Database settings \"%p\" not saved: %p";

bool BlankText(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

} // namespace

std::vector<std::string> DataSourceNames() {
    return OdbcAliasNames();
}

TDatabases::TDatabases(TIniSetup& setup, TStatusLog& status) : setup_(setup), status_(status) {}

TRunDatabases TDatabases::RunDatabases() const {
    return {primary_.Alias, secondary_.Alias, useSecondDatabase_};
}

bool TDatabases::ReadCredentials(const char* section, TNVDatabase& database) const {
    try {
        const std::optional<std::string> alias =
            setup_.ReadDatabaseSetting(section, DataSourceKey, "");
        if (!alias)
            return false;
        database.Alias = *alias;
        const std::optional<std::string> user =
            setup_.ReadDatabaseSetting(section, UserNameKey, "");
        if (!user)
            return false;
        database.UserName = *user;
        const std::optional<std::string> stored =
            setup_.ReadDatabaseSetting(section, PasswordKey, "");
        if (!stored)
            return false;
        database.Password = DecodePassword(*stored);
        return true;
    } catch (const std::exception& error) {
        status_.PostStatus(FormatText(CredentialsNotReadText, {section, error.what()}));
        return false;
    }
}

bool TDatabases::StartUp() {
    bool connected = false;
    status_.PostStatus("Connecting to primary database..");
    if (ReadCredentials(PrimaryDatabaseSection, primary_)) {
        const std::optional<std::string> use =
            setup_.ReadDatabaseSetting(SecondaryDatabaseSection, UseSecondDbKey, "NO");
        if (use)
            useSecondDatabase_ = ReadYesNo(*use, false);
    }
    if (primary_.Connect(StartUpFailureBox(primary_))) {
        dataSource1_ = primary_.Alias;
        connected = true;
        CheckEncryption(primary_);
    } else {
        status_.PostStatus(FormatText("\"%p\" database NOT connected", {primary_.Alias}));
    }
    if (useSecondDatabase_) {
        secondLabelsVisible_ = true;
        status_.PostStatus("Connecting to secondary database..");
        ReadCredentials(SecondaryDatabaseSection, secondary_);
        if (secondary_.Connect(StartUpFailureBox(secondary_))) {
            slash_.assign(1, '/');
            dataSource2_ = secondary_.Alias;
            connected = true;
            CheckEncryption(secondary_);
        } else {
            status_.PostStatus(FormatText("\"%p\" database NOT connected", {secondary_.Alias}));
        }
    } else {
        secondLabelsVisible_ = false;
    }
    Changed();
    return connected;
}

std::function<void(const std::string&)> TDatabases::StartUpFailureBox(const TNVDatabase& database) {
    // Nobody chose this data source at start-up: the box says which one it
    // was and where it is named, besides the driver's reason.
    return [this, &database](const std::string& message) {
        ShowErrorMessage(
            FormatText(StartUpConnectFailedText, {message, database.Alias, setup_.Path()}));
    };
}

bool TDatabases::Connect(TNVDatabase& database, TFailureReport report) {
    if (report == TFailureReport::Box)
        return database.Connect();
    return database.Connect([this](const std::string& message) { status_.PostStatus(message); });
}

bool TDatabases::ConnectPrimary(TFailureReport report) {
    if (!Connect(primary_, report)) {
        status_.PostStatus(FormatText("\"%p\" database NOT connected", {primary_.Alias}));
        Changed();
        return false;
    }
    dataSource1_ = primary_.Alias;
    Changed();
    PostConnected(primary_);
    return true;
}

bool TDatabases::ConnectSecondary(TFailureReport report) {
    if (!Connect(secondary_, report)) {
        status_.PostStatus(FormatText("\"%p\" database NOT connected", {secondary_.Alias}));
        Changed();
        return false;
    }
    slash_.assign(1, '/');
    dataSource2_ = secondary_.Alias;
    Changed();
    PostConnected(secondary_);
    return true;
}

void TDatabases::PostConnected(const TNVDatabase& database) {
    if (status_.IsMedium())
        status_.PostStatus(FormatText("Connected to database \"%p\"", {database.Alias}));
    CheckEncryption(database);
}

void TDatabases::CheckEncryption(const TNVDatabase& database) {
    if (!encryptionChecked_.insert(database.Alias).second)
        return;
    try {
        if (const std::string warning = SessionEncryptionWarning(database.Alias); !warning.empty())
            status_.PostStatus(warning);
    } catch (const std::exception& error) {
        status_.PostStatus(FormatText("Could not ask database \"%p\" whether its session is "
                                      "encrypted: %p",
                                      {database.Alias, error.what()}));
    }
}

bool TDatabases::LoginAndConnect(const char* section, TNVDatabase& database,
                                 const TLoginDialog& login) {
    if (BlankText(database.Alias) && BlankText(database.UserName)) {
        ReadCredentials(section, database);
        if (&database == &primary_)
            dataSource1_ = database.Alias;
    }
    TLoginData data{database.Alias, database.UserName, database.Password};
    if (!login(data))
        return false;
    database.Alias = data.Alias;
    database.UserName = data.UserName;
    database.Password = data.Password;
    return database.Connect();
}

void TDatabases::PrimaryConnect(const TLoginDialog& login) {
    if (!LoginAndConnect(PrimaryDatabaseSection, primary_, login)) {
        Changed();
        return;
    }
    PostConnected(primary_);
    try {
        setup_.WriteDatabaseSettings(PrimaryDatabaseSection,
                                     {{DataSourceKey, primary_.Alias},
                                      {UserNameKey, primary_.UserName},
                                      {PasswordKey, EncodePassword(primary_.Password)}});
        dataSource1_ = primary_.Alias;
    } catch (const std::exception& error) {
        // The connection stays open; only the stored settings are missed.
        status_.PostStatus(
            FormatText(CredentialsNotSavedText, {PrimaryDatabaseSection, error.what()}));
    }
    Changed();
}

void TDatabases::SecondaryConnect(const TLoginDialog& login) {
    if (!LoginAndConnect(SecondaryDatabaseSection, secondary_, login)) {
        Changed();
        return;
    }
    slash_.assign(1, '/');
    dataSource2_ = secondary_.Alias;
    PostConnected(secondary_);
    try {
        setup_.WriteDatabaseSettings(SecondaryDatabaseSection,
                                     {{DataSourceKey, secondary_.Alias},
                                      {UserNameKey, secondary_.UserName},
                                      {PasswordKey, EncodePassword(secondary_.Password)}});
    } catch (const std::exception& error) {
        // The connection stays open; only the stored settings are missed.
        status_.PostStatus(
            FormatText(CredentialsNotSavedText, {SecondaryDatabaseSection, error.what()}));
    }
    Changed();
}

void TDatabases::PrimaryDisconnect() {
    primary_.Disconnect();
    dataSource1_.clear();
    status_.PostStatus(FormatText("Disconnected from \"%p\"", {primary_.Alias}));
    Changed();
}

void TDatabases::SecondaryDisconnect() {
    secondary_.Disconnect();
    slash_.clear();
    dataSource2_.clear();
    status_.PostStatus(FormatText("Disconnected from \"%p\"", {secondary_.Alias}));
    Changed();
}

void TDatabases::ToggleUseSecondDatabase() {
    try {
        useSecondDatabase_ = !useSecondDatabase_;
        setup_.WriteDatabaseSettings(SecondaryDatabaseSection,
                                     {{UseSecondDbKey, YesNo(useSecondDatabase_)}});
        secondLabelsVisible_ = useSecondDatabase_;
        if (!useSecondDatabase_ && secondary_.IsConnected())
            SecondaryDisconnect();
    } catch (const std::exception& error) {
        // The rest of the command is skipped, as after any failed step of it.
        status_.PostStatus(FormatText("Use Second Database failed: %p", {error.what()}));
    }
    Changed();
}

void TDatabases::CloseAll() {
    std::string reason;
    if (!primary_.Disconnect(&reason))
        status_.PostStatus(FormatText(CloseFailedText, {primary_.Alias, reason}));
    if (useSecondDatabase_ && !secondary_.Disconnect(&reason))
        status_.PostStatus(FormatText(CloseFailedText, {secondary_.Alias, reason}));
}

void TDatabases::Changed() {
    // An export on another thread connects too; the window reads the new
    // state on its own thread while the export waits.
    if (observer_ != nullptr)
        OnMainThread([this] { observer_->DatabasesChanged(); });
}
