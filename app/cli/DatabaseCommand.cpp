#include "app/cli/DatabaseCommand.h"

#include "app/core/CoreMessages.h"
#include "app/core/Password.h"
#include "app/core/SecretFile.h"
#include "app/core/SettingsLock.h"
#include "settings/EnteredText.h"
#include "settings/IniSetup.h"
#include "settings/IniValues.h"
#include "support/Format.h"

#include <cerrno>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>
#include <utility>
#include <vector>

namespace {

constexpr int ExitNotWritten = 1;
constexpr int ExitWrongUse = 2;

} // namespace

TDatabaseCommand::TDatabaseCommand(std::string settingsFile, std::istream& in, std::ostream& out,
                                   std::ostream& err)
    : settingsFile_(std::move(settingsFile)), in_(in), out_(out), err_(err) {}

int TDatabaseCommand::OpenLocked(TSettingsLock& lock, TIniSetup& setup) {
    const TResult opened = lock.OpenAndWait(settingsFile_, [this] {
        err_ << "zurarezi-cli: " << FormatText(WaitingForSettingsText, {settingsFile_}) << '\n';
    });
    if (!opened.ok())
        return Fail(ExitNotWritten, opened.Reason());
    if (!setup.OpenSettings(settingsFile_))
        return Fail(ExitWrongUse, setup.FailureReason());
    return 0;
}

int TDatabaseCommand::Fail(int status, const std::string& reason) {
    err_ << "zurarezi-cli: " << reason << '\n';
    return status;
}

int TDatabaseCommand::Show() {
    TSettingsLock lock;
    TIniSetup setup;
    if (const int status = OpenLocked(lock, setup); status != 0)
        return status;
    for (const char* section : {PrimaryDatabaseSection, SecondaryDatabaseSection}) {
        out_ << '[' << section << "]\n";
        for (const char* key : {DataSourceKey, UserNameKey})
            out_ << key << '=' << setup.ReadDatabaseSetting(section, key, "").value_or("") << '\n';
        const bool stored =
            !setup.ReadDatabaseSetting(section, PasswordKey, "").value_or("").empty();
        out_ << PasswordKey << '=' << (stored ? "(stored, not shown)" : "") << '\n';
    }
    out_ << UseSecondDbKey << '='
         << YesNo(
                ReadYesNo(setup.ReadDatabaseSetting(SecondaryDatabaseSection, UseSecondDbKey, "NO")
                              .value_or("NO"),
                          false))
         << '\n';
    return 0;
}

int TDatabaseCommand::Set(const TDatabaseChange& change) {
    for (const auto& [what, value] :
         {std::pair{"data source", &change.dataSource}, std::pair{"user name", &change.userName}}) {
        if (!*value)
            continue;
        // A line break would end the value's line and start a key of its own.
        if (const std::string refused = RefusedCharacter(**value); !refused.empty())
            return Fail(ExitWrongUse, std::string("the ") + what + " cannot hold " + refused);
    }
    std::vector<std::pair<std::string, std::string>> values;
    if (change.dataSource)
        values.emplace_back(DataSourceKey, *change.dataSource);
    if (change.userName)
        values.emplace_back(UserNameKey, *change.userName);
    if (change.passwordStdin) {
        std::string password;
        std::getline(in_, password);
        if (!password.empty() && password.back() == '\r')
            password.pop_back();
        values.emplace_back(PasswordKey,
                            password.empty() ? std::string() : EncodePassword(password));
    }
    TSettingsLock lock;
    TIniSetup setup;
    if (const int status = OpenLocked(lock, setup); status != 0)
        return status;
    const char* section = change.second ? SecondaryDatabaseSection : PrimaryDatabaseSection;
    // The switch lives in the secondary section: written with its keys in one save.
    if (change.useSecond && change.second)
        values.emplace_back(UseSecondDbKey, YesNo(*change.useSecond));
    bool written = values.empty() || setup.WriteDatabaseSettings(section, values);
    if (written && change.useSecond && !change.second)
        written = setup.WriteDatabaseSettings(SecondaryDatabaseSection,
                                              {{UseSecondDbKey, YesNo(*change.useSecond)}});
    if (!written) {
        const std::string reason =
            setup.FailureReason().empty() ? std::strerror(errno) : setup.FailureReason();
        return Fail(ExitNotWritten, FormatText(SettingsNotWrittenText, {settingsFile_, reason}));
    }
    if (const std::string warning = ReadableSecretWarning(setup); !warning.empty())
        err_ << "zurarezi-cli: " << warning << '\n';
    return 0;
}
