/*
 * Implements the database command: show prints the database keys of both sections, and set writes
 * the given changes. Both work under the settings file's lock. The constructor's option callbacks
 * fill change_, Check refuses show with changes and set without any, and Run dispatches on the
 * action. Both paths open the file through OpenLocked and report failures on err_ through Fail,
 * with status 1 for not written or 2 for wrong use.
 */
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

// Status 1, the "could not be written" status of the set usage text.
constexpr int ExitNotWritten = 1;

} // namespace

TDatabaseCommand::TDatabaseCommand(std::istream& in, std::ostream& out, std::ostream& err)
    : TCliCommand("database", "show and change the database settings"), in_(in), out_(out),
      err_(err) {
    SetActions({"show", "set"});
    AddFlag("--second", change_.second);
    // Builds a callback that stores the value into the given optional. Being set, even to the
    // empty text, marks the setting as given.
    const auto keep = [](std::optional<std::string>& setting) {
        return [&setting](const std::string& value) {
            setting = value;
            return TResult();
        };
    };
    // "--data-source=" and "--user=" empty the setting.
    AddOption("--data-source", keep(change_.dataSource), true);
    AddOption("--user", keep(change_.userName), true);
    AddFlag("--password-stdin", change_.passwordStdin);
    // Only lower-case "yes" and "no" are accepted; "YES" is refused.
    AddOption("--use-second", [this](const std::string& value) {
        if (value != "yes" && value != "no")
            return TResult::Failed("--use-second takes yes or no, not \"" + value + "\"");
        change_.useSecond = value == "yes";
        return TResult();
    });
}

TResult TDatabaseCommand::Check() const {
    // --second is not a change. So "database set --second" alone is refused, while "database show
    // --second" is refused too.
    const bool changes =
        change_.dataSource || change_.userName || change_.passwordStdin || change_.useSecond;
    if (Action() == "show" && (changes || change_.second))
        return TResult::Failed("database show takes no settings");
    if (Action() == "set" && !changes)
        return TResult::Failed(
            "database set needs --data-source, --user, --password-stdin or --use-second");
    return {};
}

std::string TDatabaseCommand::Usage() const {
    if (Action() == "show") {
        return std::string(
                   "Usage: zurarezi-cli database show [--settings FILE]\n"
                   "\n"
                   "Prints the database settings of the settings file: data source and user\n"
                   "of the primary and the secondary database, whether a password is stored\n"
                   "(never the password, nor its stored form) and Use Second DB.\n"
                   "\n"
                   "Options:\n") +
               SettingsHelp + HelpHelp;
    }
    return std::string(
               "Usage: zurarezi-cli database set [--settings FILE] [--second]\n"
               "                                [--data-source DSN] [--user NAME]\n"
               "                                [--password-stdin] [--use-second yes|no]\n"
               "\n"
               "Changes the database settings of the settings file while holding its lock;\n"
               "what is not given stays. The password is read from the first line of\n"
               "standard input and stored enciphered; an empty line removes the stored\n"
               "password, so that a credential, ZURAREZI_DB_PASSWORD, --password-file or\n"
               "the data source's own settings give it (see zurarezi-cli(1)).\n"
               "\n"
               "Options:\n") +
           SettingsHelp +
           "  --second          the data source, user and password are the secondary\n"
           "                    database's\n"
           "  --data-source DSN the ODBC data source (--data-source= empties it)\n"
           "  --user NAME       the database user (--user= empties it)\n"
           "  --password-stdin  read the password from standard input\n"
           "  --use-second yes|no  whether the secondary database is used\n" +
           HelpHelp +
           "\n"
           "Exit status: 0 when written, 1 when the file could not be written, 2 for\n"
           "wrong arguments, a control character in a value or a settings file that\n"
           "cannot be read.\n";
}

// Needs no Qt application: it only reads and writes the settings file.
int TDatabaseCommand::Run(const std::string& settingsFile, int&, char**) {
    return Action() == "show" ? Show(settingsFile) : Set(settingsFile);
}

// The lock object is the caller's, so the lock stays held until the caller returns and its writes
// happen under it. Returns 0 or a status that has already been reported: 1 when the lock fails, 2
// when the file cannot be opened.
int TDatabaseCommand::OpenLocked(const std::string& settingsFile, TSettingsLock& lock,
                                 TIniSetup& setup) {
    const TResult opened = lock.OpenAndWait(settingsFile, [this, &settingsFile] {
        err_ << "zurarezi-cli: " << FormatText(WaitingForSettingsText, {settingsFile}) << '\n';
    });
    if (!opened.Ok())
        return Fail(ExitNotWritten, opened.Reason());
    if (!setup.OpenSettings(settingsFile))
        return Fail(ExitWrongUse, setup.FailureReason());
    return 0;
}

int TDatabaseCommand::Fail(int status, const std::string& reason) {
    err_ << "zurarezi-cli: " << reason << '\n';
    return status;
}

int TDatabaseCommand::Show(const std::string& settingsFile) {
    TSettingsLock lock;
    TIniSetup setup;
    if (const int status = OpenLocked(settingsFile, lock, setup); status != 0)
        return status;
    for (const char* section : {PrimaryDatabaseSection, SecondaryDatabaseSection}) {
        out_ << '[' << section << "]\n";
        for (const char* key : {DataSourceKey, UserNameKey})
            out_ << key << '=' << setup.ReadDatabaseSetting(section, key, "").value_or("") << '\n';
        // Only whether the stored value is non-empty is printed, never the value.
        const bool stored =
            !setup.ReadDatabaseSetting(section, PasswordKey, "").value_or("").empty();
        out_ << PasswordKey << '=' << (stored ? "(stored, not shown)" : "") << '\n';
    }
    // The switch is read from the secondary section; a missing value counts as "NO" and is printed
    // back through YesNo.
    out_ << UseSecondDbKey << '='
         << YesNo(
                ReadYesNo(setup.ReadDatabaseSetting(SecondaryDatabaseSection, UseSecondDbKey, "NO")
                              .value_or("NO"),
                          false))
         << '\n';
    return 0;
}

int TDatabaseCommand::Set(const std::string& settingsFile) {
    // Values are checked before the lock is taken, so a refused value never waits for the lock.
    for (const auto& [what, value] : {std::pair{"data source", &change_.dataSource},
                                      std::pair{"user name", &change_.userName}}) {
        if (!*value)
            continue;
        // A line break would end the value's line and start a key of its own.
        if (const std::string refused = RefusedCharacter(**value); !refused.empty())
            return Fail(ExitWrongUse, std::string("the ") + what + " cannot hold " + refused);
    }
    std::vector<std::pair<std::string, std::string>> values;
    if (change_.dataSource)
        values.emplace_back(DataSourceKey, *change_.dataSource);
    if (change_.userName)
        values.emplace_back(UserNameKey, *change_.userName);
    if (change_.passwordStdin) {
        std::string password;
        // Only the first line is read. A trailing CR from CR LF input is removed, and an empty
        // line stores the empty value, which removes the stored password.
        std::getline(in_, password);
        if (!password.empty() && password.back() == '\r')
            password.pop_back();
        values.emplace_back(PasswordKey,
                            password.empty() ? std::string() : EncodePassword(password));
    }
    // The lock is taken after standard input is read, so a slow writer to standard input does not
    // keep it held.
    TSettingsLock lock;
    TIniSetup setup;
    if (const int status = OpenLocked(settingsFile, lock, setup); status != 0)
        return status;
    const char* section = change_.second ? SecondaryDatabaseSection : PrimaryDatabaseSection;
    // The switch lives in the secondary section: written with its keys in one save.
    if (change_.useSecond && change_.second)
        values.emplace_back(UseSecondDbKey, YesNo(*change_.useSecond));
    // With only --use-second and no --second, values is empty and this save is skipped. The switch
    // is then written alone, into the secondary section, by the next step.
    bool written = values.empty() || setup.WriteDatabaseSettings(section, values);
    if (written && change_.useSecond && !change_.second)
        written = setup.WriteDatabaseSettings(SecondaryDatabaseSection,
                                              {{UseSecondDbKey, YesNo(*change_.useSecond)}});
    if (!written) {
        // errno is the fallback reason when the setup gives none.
        const std::string reason =
            setup.FailureReason().empty() ? std::strerror(errno) : setup.FailureReason();
        return Fail(ExitNotWritten, FormatText(SettingsNotWrittenText, {settingsFile, reason}));
    }
    // After a successful write, a warning from ReadableSecretWarning is printed but the status
    // stays 0.
    if (const std::string warning = ReadableSecretWarning(setup); !warning.empty())
        err_ << "zurarezi-cli: " << warning << '\n';
    return 0;
}
