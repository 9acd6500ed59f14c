#include "app/core/Databases.h"

#include "app/core/CoreMessages.h"
#include "app/core/CoreObserver.h"
#include "app/core/MainThread.h"
#include "app/core/Password.h"
#include "app/core/StatusLog.h"
#include "odbc/OdbcEnvironment.h"
#include "settings/IniSetup.h"
#include "settings/IniValues.h"
#include "support/Format.h"
#include "support/TextOps.h"
#include "support/UserMessages.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace {

constexpr const char* CredentialsNotReadText = "Database settings \"%p\" not read: %p";
constexpr const char* CredentialsNotSavedText = "Database settings \"%p\" not saved: %p";
constexpr const char* EncryptionUnknownText =
    "Whether the session with \"%p\" is encrypted could not be asked: %p";
constexpr const char* PasswordProblemText = "Password of \"%p\": %p";
constexpr const char* PasswordFromText = "Password of \"%p\" from %p";
constexpr const char* PasswordUnusedText = "Password of \"%p\" from %p not used: %p comes first";
constexpr const char* TimeoutNotReadText =
    "%p: \"%p\" is \"%p\", not a whole number of seconds; %p is used";
constexpr const char* TimeoutLimitedText =
    "%p: \"%p\" is held to %p seconds, half the watchdog period";

bool BlankText(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

} // namespace

std::vector<std::string> DataSourceNames() {
    return OdbcAliasNames();
}

TDatabases::TDatabases(TIniSetup& setup, TStatusLog& status) : setup_(setup), status_(status) {}

TRunDatabases TDatabases::RunDatabases() const {
    return {primary_.Connection(), secondary_.Connection(), useSecondDatabase_};
}

bool TDatabases::ReadCredentials(const char* section, TNVDatabase& database) const {
    ReadTimeouts(section, database);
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
        if (!stored) {
            TakePassword({}, database);
            return false;
        }
        TakePassword(DecodePassword(*stored), database);
        return true;
    } catch (const std::exception& error) {
        status_.PostStatus(FormatText(CredentialsNotReadText, {section, error.what()}));
        TakePassword({}, database);
        return false;
    }
}

void TDatabases::ReadTimeouts(const char* section, TNVDatabase& database) const {
    const TDatabaseTimeouts defaults;
    database.Timeouts.Login = ReadTimeout(section, LoginTimeoutKey, defaults.Login);
    database.Timeouts.Query = ReadTimeout(section, QueryTimeoutKey, defaults.Query);
}

std::chrono::seconds TDatabases::ReadTimeout(const char* section, const char* key,
                                             std::chrono::seconds defaultValue) const {
    const std::string fallback = std::to_string(defaultValue.count());
    const std::string text = setup_.ReadDatabaseSetting(section, key, fallback).value_or(fallback);
    int32_t seconds = 0;
    std::chrono::seconds timeout = defaultValue;
    if (ParseWholeNumber(text, seconds) && seconds >= 0)
        timeout = std::chrono::seconds(seconds);
    else
        status_.PostStatus(FormatText(TimeoutNotReadText, {section, key, text, fallback}));
    // No bound at all would be beyond any limit.
    const bool beyond = timeout.count() == 0 || timeout > timeoutLimit_;
    if (timeoutLimit_.count() == 0 || !beyond)
        return timeout;
    status_.PostStatus(
        FormatText(TimeoutLimitedText, {section, key, std::to_string(timeoutLimit_.count())}));
    return timeoutLimit_;
}

void TDatabases::SetPasswordFiles(const std::string& primary, const std::string& secondary) {
    primarySources_.File = primary;
    secondarySources_.File = secondary;
}

const TPasswordSources& TDatabases::SourcesOf(const TNVDatabase& database) const {
    return &database == &primary_ ? primarySources_ : secondarySources_;
}

void TDatabases::TakePassword(const std::string& stored, TNVDatabase& database) const {
    const TPasswordSources& sources = SourcesOf(database);
    const TFoundPassword found = FindPassword(stored, sources);
    database.Password = found.Password;
    database.PasswordOrigin = found.Origin;
    for (const std::string& problem : found.Problems)
        status_.PostStatus(FormatText(PasswordProblemText, {database.Alias, problem}));
    if (found.Origin != TPasswordOrigin::Stored && found.Origin != TPasswordOrigin::Driver)
        status_.PostStatus(
            FormatText(PasswordFromText, {database.Alias, OriginText(found.Origin, sources)}));
    for (const std::string& unused : found.Unused)
        status_.PostStatus(FormatText(PasswordUnusedText,
                                      {database.Alias, unused, OriginText(found.Origin, sources)}));
}

void TDatabases::StoreCredentials(const char* section, const TNVDatabase& database) {
    std::vector<std::pair<std::string, std::string>> values = {{DataSourceKey, database.Alias},
                                                               {UserNameKey, database.UserName}};
    if (database.PasswordOrigin == TPasswordOrigin::Stored ||
        database.PasswordOrigin == TPasswordOrigin::Driver)
        values.emplace_back(PasswordKey, EncodePassword(database.Password));
    setup_.WriteDatabaseSettings(section, values);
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
    const bool connected =
        report == TFailureReport::Box
            ? database.Connect()
            : database.Connect([this](const std::string& message) { status_.PostStatus(message); });
    if (connected)
        CheckEncryption(database);
    return connected;
}

void TDatabases::CheckEncryption(const TNVDatabase& database) {
    if (cleartextPosted_.contains(database.Alias))
        return;
    try {
        const std::optional<TSessionSecurity> session = database.SessionSecurity();
        if (!session)
            return;
        if (const std::string warning = CleartextSessionWarning(database.Alias, *session);
            !warning.empty()) {
            cleartextPosted_.insert(database.Alias);
            status_.PostStatus(warning);
        }
    } catch (const std::exception& error) {
        status_.PostStatus(FormatText(EncryptionUnknownText, {database.Alias, error.what()}));
    }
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
    // A password typed in the dialog is the settings file's to keep.
    if (data.Password != database.Password)
        database.PasswordOrigin = TPasswordOrigin::Stored;
    database.Password = data.Password;
    if (!database.Connect())
        return false;
    CheckEncryption(database);
    return true;
}

void TDatabases::PrimaryConnect(const TLoginDialog& login) {
    if (!LoginAndConnect(PrimaryDatabaseSection, primary_, login)) {
        Changed();
        return;
    }
    PostConnected(primary_);
    try {
        StoreCredentials(PrimaryDatabaseSection, primary_);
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
        StoreCredentials(SecondaryDatabaseSection, secondary_);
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
