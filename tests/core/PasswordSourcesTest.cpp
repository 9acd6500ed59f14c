#include "tests/core/CoreTestSupport.h"

#include "app/core/AppCore.h"
#include "settings/IniSetup.h"
#include "support/UserMessages.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* WrongPassword = "not-the-password";

// Sets or unsets an environment variable for as long as it lives.
class TScopedVariable {
  public:
    TScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    TScopedVariable(const TScopedVariable&) = delete;
    TScopedVariable& operator=(const TScopedVariable&) = delete;
    ~TScopedVariable() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// What a source gives: nothing, the role's password or a wrong one.
enum class TGiven { None, Right, Wrong };

struct TSourceCase {
    const char* what;
    TGiven stored;
    TGiven credential;
    TGiven environment;
    TGiven file;
    // The data source's own Password in odbc.ini.
    TGiven odbcIni;
    // A line of the libpq password file (PGPASSFILE) for the role.
    TGiven pgpass;
    bool connects;
    // The status line naming the source used, when it is not the settings file.
    std::string from;
    // A status line naming a source that gave a password but came later.
    std::string unused = {};
};

std::string PasswordOf(TGiven given, const TestDatabase& database) {
    return given == TGiven::Right   ? database.Password()
           : given == TGiven::Wrong ? WrongPassword
                                    : "";
}

std::string PortOf(const DsnEntry& entry) {
    for (const auto& [key, value] : entry.attributes) {
        if (key == "Port")
            return value;
    }
    return {};
}

// Each source alone, and the order among them: the first source that gives
// a password is used, right or wrong, so a wrong one before a right one
// fails the connection. All on the server's role, whose password is checked
// with scram-sha-256.
TEST(PasswordSources, TheFirstSourceThatGivesAPasswordIsUsed) {
    using enum TGiven;
    const std::string credential = "the systemd credential \"zurarezi-db-password\"";
    const std::string variable = "the environment variable ZURAREZI_DB_PASSWORD";
    const std::vector<TSourceCase> cases = {
        {"stored alone", Right, None, None, None, None, None, true, ""},
        {"credential alone", None, Right, None, None, None, None, true, credential},
        {"environment alone", None, None, Right, None, None, None, true, variable},
        {"file alone", None, None, None, Right, None, None, true, "FILE"},
        {"odbc.ini alone", None, None, None, None, Right, None, true, ""},
        {"pgpass alone", None, None, None, None, None, Right, true, ""},
        {"no password anywhere", None, None, None, None, None, None, false, ""},
        {"stored before credential", Wrong, Right, None, None, None, None, false, "",
         credential + " not used: the settings file comes first"},
        {"stored right, later ones wrong", Right, Wrong, Wrong, Wrong, None, None, true, "",
         variable + " not used: the settings file comes first"},
        {"credential before environment", None, Wrong, Right, None, None, None, false, credential,
         variable + " not used: " + credential + " comes first"},
        {"credential before file", None, Right, None, Wrong, None, None, true, credential},
        {"environment before file", None, None, Wrong, Right, None, None, false, variable},
        {"environment before odbc.ini", None, None, Right, None, Wrong, None, true, variable},
        {"file before odbc.ini", None, None, None, Wrong, Right, None, false, "FILE"},
        {"file before pgpass", None, None, None, Wrong, None, Right, false, "FILE"},
        {"stored before pgpass", Wrong, None, None, None, None, Right, false, ""},
    };
    for (const TSourceCase& test : cases) {
        SCOPED_TRACE(test.what);
        TestDataSource source(Backend::Postgres);
        TestDatabase& database = source.Database();
        TempFolder folder;
        std::string alias = source.DsnName();
        if (test.odbcIni != None) {
            DsnEntry entry = database.Dsn(alias + "P");
            entry.attributes.emplace_back("Password", PasswordOf(test.odbcIni, database));
            source.Config().AddDsn(entry);
            alias = entry.name;
        }
        const std::string credentials = folder.File("credentials");
        ::mkdir(credentials.c_str(), 0700);
        if (test.credential != None)
            WriteFileText(credentials + "/zurarezi-db-password",
                          PasswordOf(test.credential, database) + "\n");
        const TScopedVariable credentialFolder("CREDENTIALS_DIRECTORY", credentials);
        const TScopedVariable passwordVariable(
            "ZURAREZI_DB_PASSWORD", test.environment == None
                                        ? std::nullopt
                                        : std::optional(PasswordOf(test.environment, database)));
        const std::string pgpass = folder.File("pgpass");
        WriteFileText(pgpass, test.pgpass == None ? ""
                                                  : "127.0.0.1:" + PortOf(database.Dsn(alias)) +
                                                        ":*:" + database.UserName() + ":" +
                                                        PasswordOf(test.pgpass, database) + "\n");
        ::chmod(pgpass.c_str(), 0600);
        const TScopedVariable pgpassFile("PGPASSFILE", pgpass);
        const std::string passwordFile = folder.File("password");
        if (test.file != None)
            WriteFileText(passwordFile, PasswordOf(test.file, database) + "\r\n");

        const std::string settings = folder.File("ZURarezi.NFG");
        WriteFileText(settings,
                      SectionText("Primary Database Settings",
                                  {{"ODBC Data Source", alias},
                                   {"ODBC Username", database.UserName()},
                                   {"ODBC Password",
                                    test.stored == None
                                        ? std::string()
                                        : EncodePassword(PasswordOf(test.stored, database))}}));
        std::vector<std::string> boxes;
        SetErrorMessageHandler([&boxes](const std::string& text) { boxes.push_back(text); });
        TAppCore core;
        TRecordingObserver observer;
        core.SetObserver(&observer);
        core.Databases().SetPasswordFiles(test.file == None ? "" : passwordFile, "");
        core.Start(settings);
        EXPECT_EQ(core.Databases().Primary().IsConnected(), test.connects);
        EXPECT_EQ(boxes.empty(), test.connects);
        const std::string from =
            test.from == "FILE" ? "the password file \"" + passwordFile + "\"" : test.from;
        const auto posted = [&observer](const std::string& line) {
            return std::find(observer.posted.begin(), observer.posted.end(), line) !=
                   observer.posted.end();
        };
        if (!from.empty()) {
            EXPECT_TRUE(posted("Password of \"" + alias + "\" from " + from));
        }
        if (!test.unused.empty()) {
            EXPECT_TRUE(posted("Password of \"" + alias + "\" from " + test.unused));
        }
        for (const std::string& line : observer.posted) {
            EXPECT_EQ(line.find(database.Password()), std::string::npos) << line;
            EXPECT_EQ(line.find(WrongPassword), std::string::npos) << line;
        }
        core.Databases().CloseAll();
        core.SetObserver(nullptr);
        SetErrorMessageHandler(nullptr);
    }
}

// The secondary database reads names of its own, so one machine can hold
// the passwords of both.
TEST(PasswordSources, TheSecondaryDatabaseHasItsOwnNames) {
    TestDataSource source(Backend::Postgres);
    TestDatabase& database = source.Database();
    const std::string second = source.DsnName() + "B";
    source.Config().AddDsn(database.Dsn(second));
    TempFolder folder;
    const std::string credentials = folder.File("credentials");
    ::mkdir(credentials.c_str(), 0700);
    WriteFileText(credentials + "/zurarezi-db2-password", database.Password());
    const TScopedVariable credentialFolder("CREDENTIALS_DIRECTORY", credentials);
    const TScopedVariable variable("ZURAREZI_DB_PASSWORD", database.Password());
    const TScopedVariable variable2("ZURAREZI_DB2_PASSWORD", std::nullopt);
    const std::string settings = folder.File("ZURarezi.NFG");
    WriteFileText(
        settings,
        SectionText("Primary Database Settings", {{"ODBC Data Source", source.DsnName()},
                                                  {"ODBC Username", database.UserName()}}) +
            SectionText("Secondary Database Settings", {{"ODBC Data Source", second},
                                                        {"ODBC Username", database.UserName()},
                                                        {"Use Second DB", "YES"}}));
    SetErrorMessageHandler([](const std::string& text) { ADD_FAILURE() << text; });
    TAppCore core;
    core.Start(settings);
    EXPECT_TRUE(core.Databases().Primary().IsConnected());
    EXPECT_TRUE(core.Databases().Secondary().IsConnected());
    core.Databases().CloseAll();
    SetErrorMessageHandler(nullptr);
}

// A password from outside the settings file that the login dialog is given
// and hands back unchanged stays out of the file.
TEST(PasswordSources, TheLoginDialogKeepsAnOutsidePasswordOutOfTheFile) {
    TestDataSource source(Backend::Postgres);
    TestDatabase& database = source.Database();
    TempFolder folder;
    const TScopedVariable variable("ZURAREZI_DB_PASSWORD", database.Password());
    const std::string settings = folder.File("ZURarezi.NFG");
    WriteFileText(settings,
                  SectionText("Primary Database Settings", {{"ODBC Data Source", source.DsnName()},
                                                            {"ODBC Username", database.UserName()},
                                                            {"ODBC Password", ""}}));
    SetErrorMessageHandler([](const std::string& text) { ADD_FAILURE() << text; });
    TAppCore core;
    core.Start(settings);
    ASSERT_TRUE(core.Databases().Primary().IsConnected());
    core.Databases().PrimaryDisconnect();
    TLoginData offered;
    core.Databases().PrimaryConnect([&offered](TLoginData& login) {
        offered = login;
        return true;
    });
    EXPECT_TRUE(core.Databases().Primary().IsConnected());
    EXPECT_EQ(offered.Password, database.Password());
    TIniSetup reader;
    ASSERT_TRUE(reader.OpenSettings(settings));
    EXPECT_EQ(reader.ReadDatabaseSetting("Primary Database Settings", "ODBC Password", "x"), "");
    EXPECT_EQ(reader.ReadDatabaseSetting("Primary Database Settings", "ODBC Username", ""),
              database.UserName());
    core.Databases().CloseAll();
    SetErrorMessageHandler(nullptr);
}

} // namespace
