/*
 * Parameterised tests, run once for each backend, of how the application core connects,
 * disconnects and reports on its primary and secondary databases. Each test writes a settings file
 * with the support header's helpers, starts a TAppCore on it, and then checks the core's database
 * state and the lines its observer recorded. A handler installed in SetUp captures error boxes, so
 * a test can check that none appeared or read its text. SetUp attaches the observer before any
 * Start, and TearDown detaches it before the base fixture is torn down.
 */
#include "tests/core/CoreTestSupport.h"

#include "app/core/AppCore.h"
#include "settings/IniSetup.h"
#include "support/UserMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A core whose settings name the test data source as the primary database
// and, when asked, a second SQLite data source as the secondary one.
class DatabasesTest : public DatabaseTest {
  protected:
    // The base setup runs first so Source() is ready, and the handler collects message box texts
    // in boxes_ instead of showing them.
    void SetUp() override {
        DatabaseTest::SetUp();
        SetErrorMessageHandler([this](const std::string& text) { boxes_.push_back(text); });
        // Attached before any Start, because start-up already posts the connection lines that the
        // tests compare.
        core_.SetObserver(&observer_);
    }
    void TearDown() override {
        // Members are destroyed in reverse order, so observer_ goes before core_; detaching here
        // stops the core from holding a pointer to a dead observer.
        core_.SetObserver(nullptr);
        // Reset so that no later box reaches a lambda that captures this fixture.
        SetErrorMessageHandler(nullptr);
        DatabaseTest::TearDown();
    }

    // A secondary database in the same odbc.ini.
    std::string AddSecondary() {
        // Kept in an optional so that a secondary database file exists only for the tests that ask
        // for one.
        secondary_.emplace(folder_.File("secondary.db"));
        // The secondary's name is the primary's with "B" appended: a primary "X" gives "XB". It is
        // registered in the same config, so the driver manager lists both.
        const std::string name = Source().DsnName() + "B";
        Source().Config().AddDsn(secondary_->Dsn(name));
        return name;
    }
    void Start(const std::string& databases) {
        WriteFileText(settings_, databases);
        // Private, as a file that stores a password should be: no warning.
        std::filesystem::permissions(settings_, std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_write);
        // The core reads the settings file here and makes its start-up connections.
        core_.Start(settings_);
    }
    // Counts exact matches among the posted lines, which the observer has already stripped of
    // their time stamp.
    int Count(const std::string& message) const {
        return static_cast<int>(
            std::count(observer_.posted.begin(), observer_.posted.end(), message));
    }
    TDatabases& Databases() { return core_.Databases(); }

    TempFolder folder_;
    std::string settings_ = folder_.File("ZURarezi.NFG");
    // Empty unless AddSecondary has been called.
    std::optional<SqliteDatabase> secondary_;
    TAppCore core_;
    TRecordingObserver observer_;
    std::vector<std::string> boxes_;
};

TEST_P(DatabasesTest, StartUpConnectsThePrimaryWithItsStoredPassword) {
    Start(DatabaseText(Source()));
    // The whole vector is compared, so connecting posts exactly this one line.
    EXPECT_EQ(observer_.posted, std::vector<std::string>{"Connecting to primary database.."});
    EXPECT_TRUE(Databases().Primary().IsConnected());
    EXPECT_EQ(Databases().Primary().Password, Source().Database().Password());
    EXPECT_EQ(Databases().DataSource1Text(), Source().DsnName());
    EXPECT_FALSE(Databases().PrimaryConnectEnabled());
    EXPECT_TRUE(Databases().PrimaryDisconnectEnabled());
    EXPECT_FALSE(Databases().UseSecondDatabase());
    EXPECT_FALSE(Databases().SecondLabelsVisible());
    EXPECT_FALSE(Databases().SecondaryConnectEnabled());
    EXPECT_FALSE(Databases().SecondaryDisconnectEnabled());
    // A start-up that connects opens the window minimised once; an unreachable primary does not,
    // as a later test checks.
    EXPECT_TRUE(core_.StartedMinimised());
    EXPECT_EQ(observer_.minimised, 1);
    EXPECT_TRUE(boxes_.empty());
}

TEST_P(DatabasesTest, StartUpWithTheSecondaryDatabase) {
    const std::string second = AddSecondary();
    Start(DatabaseText(Source(), true, second));
    EXPECT_EQ(observer_.posted, (std::vector<std::string>{"Connecting to primary database..",
                                                          "Connecting to secondary database.."}));
    EXPECT_TRUE(Databases().UseSecondDatabase());
    EXPECT_TRUE(Databases().RunDatabases().UseSecond);
    EXPECT_TRUE(Databases().Secondary().IsConnected());
    EXPECT_TRUE(Databases().SecondLabelsVisible());
    EXPECT_EQ(Databases().SlashText(), "/");
    EXPECT_EQ(Databases().DataSource2Text(), second);
    EXPECT_FALSE(Databases().SecondaryConnectEnabled());
    EXPECT_TRUE(Databases().SecondaryDisconnectEnabled());

    // Unchecking it writes the switch and closes the secondary database.
    Databases().ToggleUseSecondDatabase();
    EXPECT_FALSE(Databases().UseSecondDatabase());
    EXPECT_FALSE(Databases().Secondary().IsConnected());
    // The toggle posts the secondary's disconnect line exactly once.
    EXPECT_EQ(Count("Disconnected from \"" + second + "\""), 1);
    // Not in use, the second database has nothing to connect.
    EXPECT_FALSE(Databases().SecondaryConnectEnabled());
    EXPECT_FALSE(Databases().SecondaryDisconnectEnabled());
    EXPECT_FALSE(Databases().SecondLabelsVisible());
    // The switch is written back to the settings file with the CR LF line end.
    EXPECT_NE(ReadFileText(settings_).find("Use Second DB=NO\r\n"), std::string::npos);
}

TEST_P(DatabasesTest, UnreachablePrimaryIsPostedAndTheWindowStaysNormal) {
    // The section names only a data source that does not exist, with no user or password.
    Start(SectionText("Primary Database Settings", {{"ODBC Data Source", "NOSUCHSOURCE"}}));
    EXPECT_EQ(Count("\"NOSUCHSOURCE\" database NOT connected"), 1);
    EXPECT_FALSE(core_.StartedMinimised());
    EXPECT_TRUE(Databases().PrimaryConnectEnabled());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(boxes_[0].starts_with("Error 1312: Unable to connect to database - "));
    // Nobody chose it at start-up: the box names it and where it comes from.
    EXPECT_TRUE(boxes_[0].ends_with("\r\nThe data source \"NOSUCHSOURCE\" is named in the settings "
                                    "file \"" +
                                    settings_ + "\"."))
        << boxes_[0];
    // The login then offers it again.
    TLoginData offered;
    // The callback stands in for the login dialog and returns false to cancel, so only the
    // prefilled alias is checked.
    Databases().PrimaryConnect([&offered](TLoginData& login) {
        offered = login;
        return false;
    });
    EXPECT_EQ(offered.Alias, "NOSUCHSOURCE");
}

TEST_P(DatabasesTest, InvalidStoredPasswordLeavesTheSecondDatabaseOff) {
    const std::string second = AddSecondary();
    // The '*' is not a Base64 character, so the stored password cannot be decoded.
    Start(SectionText("Primary Database Settings", {{"ODBC Data Source", Source().DsnName()},
                                                    {"ODBC Username", "someone"},
                                                    {"ODBC Password", "not*base64"}}) +
          SectionText("Secondary Database Settings",
                      {{"ODBC Data Source", second}, {"Use Second DB", "YES"}}));
    EXPECT_EQ(Databases().Primary().Alias, Source().DsnName());
    EXPECT_EQ(Databases().Primary().UserName, "someone");
    // The primary section is rejected, so the secondary stays unused even though its switch says
    // YES.
    EXPECT_EQ(Databases().Primary().Password, "");
    EXPECT_FALSE(Databases().UseSecondDatabase());
    EXPECT_EQ(Count("Connecting to secondary database.."), 0);
    EXPECT_EQ(Count("Database settings \"Primary Database Settings\" not read: stored password "
                    "is not Base64"),
              1);
}

// A view that fails when told of a closed connection: a failure inside the
// guarded step of Use Second Database.
class FailingOnDisconnect : public TRecordingObserver {
  public:
    // The line is recorded before the throw, so the core's later failure line still lands in
    // posted; that line has no "Disconnected from" and does not throw.
    void StatusPosted(const std::string& logLine) override {
        TRecordingObserver::StatusPosted(logLine);
        if (logLine.find("Disconnected from") != std::string::npos)
            throw std::runtime_error("the view failed");
    }
};

TEST_P(DatabasesTest, AFailedUseSecondDatabaseIsPostedWithItsCause) {
    const std::string second = AddSecondary();
    Start(DatabaseText(Source(), true, second));
    ASSERT_TRUE(Databases().Secondary().IsConnected());
    FailingOnDisconnect failing;
    // Swapped only around the toggle and restored at once, so the local observer is never left
    // attached after it goes out of scope.
    core_.SetObserver(&failing);
    Databases().ToggleUseSecondDatabase();
    core_.SetObserver(&observer_);
    // The core catches the view's exception and posts its message, so the failure does not escape
    // ToggleUseSecondDatabase.
    EXPECT_EQ(std::count(failing.posted.begin(), failing.posted.end(),
                         "Use Second Database failed: the view failed"),
              1);
    // Even after the failure, the switch is off and the secondary is closed.
    EXPECT_FALSE(Databases().UseSecondDatabase());
    EXPECT_FALSE(Databases().Secondary().IsConnected());
}

TEST_P(DatabasesTest, TheLoginDialogIsOfferedTheDataSourcesOfTheDriverManager) {
    const std::string second = AddSecondary();
    // Both data sources registered in the shared config are listed, each exactly once.
    const std::vector<std::string> names = DataSourceNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), Source().DsnName()), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), second), 1);
}

TEST_P(DatabasesTest, ConnectPrimaryPostsAtMediumOnly) {
    Start(DatabaseText(Source()));
    // Disconnecting the connection directly posts no disconnect line; the count after
    // PrimaryDisconnect below relies on this.
    core_.Databases().Primary().Disconnect();
    ASSERT_TRUE(Databases().ConnectPrimary());
    EXPECT_EQ(Count("Connected to database \"" + Source().DsnName() + "\""), 1);
    // After a reconnect, the databases used for runs share the primary's connection.
    EXPECT_EQ(Databases().RunDatabases().Primary, Databases().Primary().Connection());

    // At Low detail, the second connect posts nothing, so the count stays at 1.
    core_.Status().SetDetailLevel(TDetailLevel::Low);
    core_.Databases().Primary().Disconnect();
    ASSERT_TRUE(Databases().ConnectPrimary());
    EXPECT_EQ(Count("Connected to database \"" + Source().DsnName() + "\""), 1);
    // A disconnect is still posted at Low detail, and it clears the data source text.
    Databases().PrimaryDisconnect();
    EXPECT_EQ(Count("Disconnected from \"" + Source().DsnName() + "\""), 1);
    EXPECT_EQ(Databases().DataSource1Text(), "");
    EXPECT_TRUE(Databases().PrimaryConnectEnabled());
    EXPECT_FALSE(Databases().PrimaryDisconnectEnabled());
}

TEST_P(DatabasesTest, LoginStoresTheCredentialsOfAConnection) {
    // There is no stored password, and an unrelated Notes section checks that saving the login
    // keeps other sections intact.
    Start(SectionText("Primary Database Settings", {{"ODBC Data Source", Source().DsnName()},
                                                    {"ODBC Username", "stored user"}}) +
          SectionText("Notes", {{"Kept", "as it was"}}));
    // Without a password, only SQLite connects at start-up; the server backend refuses the login.
    EXPECT_EQ(Databases().Primary().IsConnected(), Source().Kind() == Backend::Sqlite);
    Databases().Primary().Disconnect();
    // Both fields are cleared, yet the dialog below is still offered the alias and user from the
    // settings file.
    Databases().Primary().Alias.clear();
    Databases().Primary().UserName.clear();

    // SQLite takes any password; the server only its own.
    const std::string password =
        Source().Kind() == Backend::Sqlite ? "secret12" : Source().Database().Password();
    TLoginData offered;
    // The callback records what it was offered, fills in working credentials and returns true to
    // accept.
    Databases().PrimaryConnect([&](TLoginData& login) {
        offered = login;
        login.UserName = Source().Database().UserName();
        login.Password = password;
        return true;
    });
    EXPECT_EQ(offered.Alias, Source().DsnName());
    EXPECT_EQ(offered.UserName, "stored user");
    ASSERT_TRUE(Databases().Primary().IsConnected());
    EXPECT_FALSE(Databases().PrimaryConnectEnabled());
    EXPECT_TRUE(Databases().PrimaryDisconnectEnabled());
    EXPECT_EQ(Databases().DataSource1Text(), Source().DsnName());
    const std::string text = ReadFileText(settings_);
    EXPECT_NE(text.find("ODBC Username=" + Source().Database().UserName() + "\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("[Notes]\r\nKept=as it was\r\n"), std::string::npos);
    // The password is read back through the settings reader: it is stored encoded and decodes to
    // the one typed.
    TIniSetup reader;
    ASSERT_TRUE(reader.OpenSettings(settings_));
    const std::optional<std::string> stored =
        reader.ReadDatabaseSetting("Primary Database Settings", "ODBC Password", "");
    ASSERT_TRUE(stored);
    EXPECT_EQ(DecodePassword(*stored), password);
}

TEST_P(DatabasesTest, CancelledLoginChangesNothing) {
    Start(DatabaseText(Source()));
    Databases().Primary().Disconnect();
    // The callback leaves the login untouched and returns false.
    Databases().PrimaryConnect([](TLoginData&) { return false; });
    EXPECT_FALSE(Databases().Primary().IsConnected());
}

// One row of the timeout table: the keys to write, the limit in seconds, and the expected timeouts
// and posted lines.
struct TTimeoutCase {
    const char* name;
    // Values of the keys; null leaves the key out.
    const char* login;
    const char* query;
    int limit;
    int expectedLogin;
    int expectedQuery;
    std::vector<std::string> posted;
};

// The timeouts of a database section: whole seconds, 0 for no bound, a value
// that does not read replaced by the default and posted, and everything held
// to the limit a watchdog sets.
TEST_P(DatabasesTest, TimeoutsAreReadFromTheDatabaseSectionAndHeldToTheLimit) {
    const std::string section = "Primary Database Settings: ";
    // With limit 10, the fourth row's login of 30 becomes 10 and its unbounded query of 0 also
    // becomes 10, with one line posted for each; the last row's 5 and 10 lie within the limit and
    // pass unchanged. A limit of 0 holds nothing.
    const TTimeoutCase cases[] = {
        {"defaults", nullptr, nullptr, 0, 15, 60, {}},
        {"set, 0 for no bound", "30", "0", 0, 30, 0, {}},
        {"values that do not read",
         "soon",
         "-5",
         0,
         15,
         60,
         {section + "\"Login Timeout\" is \"soon\", not a whole number of seconds; 15 is used",
          section + "\"Query Timeout\" is \"-5\", not a whole number of seconds; 60 is used"}},
        {"held to the limit, no bound included",
         "30",
         "0",
         10,
         10,
         10,
         {section + "\"Login Timeout\" is held to 10 seconds, half the watchdog period",
          section + "\"Query Timeout\" is held to 10 seconds, half the watchdog period"}},
        {"within the limit", "5", "10", 10, 5, 10, {}},
    };
    for (const TTimeoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        TKeys keys = {{"ODBC Data Source", Source().DsnName()},
                      {"ODBC Username", Source().Database().UserName()},
                      {"ODBC Password", EncodePassword(Source().Database().Password())}};
        if (c.login != nullptr)
            keys.emplace_back("Login Timeout", c.login);
        if (c.query != nullptr)
            keys.emplace_back("Query Timeout", c.query);
        WriteFileText(settings_, SectionText("Primary Database Settings", keys));
        // A fresh core for each case keeps state from carrying over, and the limit is set before
        // Start because the section is read at start-up.
        TAppCore core;
        TRecordingObserver observer;
        core.SetObserver(&observer);
        core.Databases().SetTimeoutLimit(std::chrono::seconds(c.limit));
        core.Start(settings_);
        EXPECT_TRUE(core.Databases().Primary().IsConnected());
        EXPECT_EQ(core.Databases().Primary().Timeouts.Login.count(), c.expectedLogin);
        EXPECT_EQ(core.Databases().Primary().Timeouts.Query.count(), c.expectedQuery);
        std::vector<std::string> timeoutLines;
        // Only lines that begin with the section prefix are timeout lines; the other start-up
        // lines are ignored.
        for (const std::string& line : observer.posted) {
            if (line.starts_with(section))
                timeoutLines.push_back(line);
        }
        EXPECT_EQ(timeoutLines, c.posted);
        core.SetObserver(nullptr);
        // Each core is detached and shut down before the next case rewrites the settings file.
        core.Shutdown(TAppCore::TShutdownSave::StartTimesOnly);
    }
}

// Every test runs once for each backend from AllBackends, named by BackendName.
INSTANTIATE_TEST_SUITE_P(Databases, DatabasesTest, AllBackends(), BackendName);

} // namespace
