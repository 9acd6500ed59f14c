/*
 * Tests the ODBC layer against temporary test data sources. The alias list follows whichever
 * odbc.ini is in use. Each connect failure carries the driver's message and SQLSTATE within ten
 * seconds and leaves the connection closed. A SQLite source with NoCreat refuses a missing file,
 * and without NoCreat it creates one. On each backend, a connection opens and closes, its closing
 * closes its queries, and its session refuses writes.
 */
#include "tests/odbc/OdbcTestSupport.h"

#include "odbc/DatabaseError.h"
#include "odbc/OdbcEnvironment.h"
#include "odbc/OdbcQuery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

using ::testing::HasSubstr;

// Sorts a copy taken by value, because the tests do not rely on the order of the alias list.
std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// While OTHER exists, only its data source is listed. Once it is destroyed, the three of the first
// source are listed again.
TEST(AliasListTest, IsExactlyTheDataSourcesOfTheOdbcIniInUse) {
    TestDataSource first(Backend::Sqlite, "NVTEST");
    first.Config().AddDsn({"Second Source", {{"Driver", SqliteDriverName}, {"Database", "x.db"}}});
    first.Config().AddDsn({"ZETA", {{"Driver", PostgresDriverName}, {"Servername", "127.0.0.1"}}});
    EXPECT_EQ(Sorted(OdbcAliasNames()),
              (std::vector<std::string>{"NVTEST", "Second Source", "ZETA"}));
    {
        TestDataSource other(Backend::Sqlite, "OTHER");
        EXPECT_EQ(OdbcAliasNames(), std::vector<std::string>{"OTHER"});
    }
    EXPECT_EQ(Sorted(OdbcAliasNames()),
              (std::vector<std::string>{"NVTEST", "Second Source", "ZETA"}));
}

// A port on 127.0.0.1 where connections are taken but never answered, as by a
// server that hangs; open until the test program ends.
int SilentPort() {
    // The lambda runs once per test program. Binding to port 0 lets the kernel choose a free port,
    // which getsockname reads back. Because the socket listens, the kernel completes the
    // connection, but nothing ever accepts it or replies. The socket is deliberately left open.
    static const int port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 16) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            ADD_FAILURE() << "no silent port: " << std::strerror(errno);
        return static_cast<int>(ntohs(address.sin_port));
    }();
    return port;
}

struct ConnectFailure {
    const char* name;
    Backend backend;
    // Prepares the data source and connection; the connection is then opened.
    std::function<void(TestDataSource&, TOdbcConnection&)> setUp;
    const char* driverMessage;
    // Empty for a failure the layer finds before the driver is asked.
    const char* sqlState;
};

class ConnectFailureTest : public ::testing::TestWithParam<ConnectFailure> {};

TEST_P(ConnectFailureTest, CarriesTheDriversMessageWithoutHanging) {
    const ConnectFailure& c = GetParam();
    TestDataSource source(c.backend);
    TOdbcConnection connection;
    connection.SetDatabaseName(source.DsnName());
    connection.AddLoginParam("USER NAME=" + source.Database().UserName());
    connection.AddLoginParam("PASSWORD=" + source.Database().Password());
    // setUp runs after the default name and login parameters have been set, so a case can replace
    // them.
    c.setUp(source, connection);
    const auto started = std::chrono::steady_clock::now();
    try {
        connection.Open();
        FAIL() << "the connection opened";
    } catch (const TDatabaseError& error) {
        EXPECT_THAT(error.what(), HasSubstr(c.driverMessage));
        EXPECT_EQ(error.SqlState(), c.sqlState);
    }
    // The bound catches a connect that waits on a silent server instead of failing.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_FALSE(connection.Connected());
}

// The last lambda names each case's test. The final case adds "TIMEOUT" without a value, which the
// layer rejects before the driver is called, so it carries no SQLSTATE.
INSTANTIATE_TEST_SUITE_P(
    Failures, ConnectFailureTest,
    ::testing::Values(
        ConnectFailure{"UnknownDataSource", Backend::Sqlite,
                       [](TestDataSource&, TOdbcConnection& c) { c.SetDatabaseName("NOSUCHDSN"); },
                       "Data source name not found", "IM002"},
        ConnectFailure{"WrongPassword", Backend::Postgres,
                       [](TestDataSource&, TOdbcConnection& c) {
                           // The default parameters are cleared first, so the wrong password is
                           // the only one sent.
                           c.ClearLoginParams();
                           c.AddLoginParam("USER NAME=zurarezi");
                           c.AddLoginParam("PASSWORD=wrong");
                       },
                       "password authentication failed", "08001"},
        ConnectFailure{"NoPassword", Backend::Postgres,
                       [](TestDataSource&, TOdbcConnection& c) {
                           c.ClearLoginParams();
                           c.AddLoginParam("USER NAME=zurarezi");
                           c.AddLoginParam("PASSWORD=");
                       },
                       "no password supplied", "08001"},
        ConnectFailure{"ServerDown", Backend::Postgres,
                       [](TestDataSource& s, TOdbcConnection& c) {
                           // FreeLocalPort gives a port with nothing listening, so the connection
                           // is refused at once.
                           s.Config().AddDsn({"PGDOWN",
                                              {{"Driver", PostgresDriverName},
                                               {"Servername", "127.0.0.1"},
                                               {"Port", std::to_string(FreeLocalPort())},
                                               {"Database", "nerovale"}}});
                           c.SetDatabaseName("PGDOWN");
                       },
                       "Connection refused", "08001"},
        ConnectFailure{"ServerThatDoesNotAnswerWithinTheLoginTimeout", Backend::Postgres,
                       [](TestDataSource& s, TOdbcConnection& c) {
                           s.Config().AddDsn({"PGSILENT",
                                              {{"Driver", PostgresDriverName},
                                               {"Servername", "127.0.0.1"},
                                               {"Port", std::to_string(SilentPort())},
                                               {"Database", "nerovale"}}});
                           c.SetDatabaseName("PGSILENT");
                           // The two-second login timeout ends the wait on the silent port well
                           // inside the ten-second bound.
                           c.SetLoginTimeout(std::chrono::seconds(2));
                       },
                       "timeout expired", "08001"},
        ConnectFailure{"LoginParameterWithoutValue", Backend::Sqlite,
                       [](TestDataSource&, TOdbcConnection& c) { c.AddLoginParam("TIMEOUT"); },
                       "has no \"=\"", ""}),
    [](const ::testing::TestParamInfo<ConnectFailure>& testCase) { return testCase.param.name; });

// A SQLite data source names its database file with NoCreat: when the file is
// missing the driver refuses to connect, and makes no new empty database.
TEST(SqliteDataSourceTest, MissingDatabaseFileFailsAndCreatesNothing) {
    TestDataSource source(Backend::Sqlite);
    const std::string missing = source.Folder().File("missing.db");
    source.Config().AddDsn({"NOFILE", {{"Driver", SqliteDriverName}, {"Database", missing}}});
    std::ifstream ini(source.Config().IniFile());
    const std::string written{std::istreambuf_iterator<char>(ini), {}};
    // NoCreat = 1 appears in the written file even though AddDsn was not given it.
    EXPECT_THAT(written,
                HasSubstr("[NOFILE]\nDriver = SQLite3\nDatabase = " + missing + "\nNoCreat = 1\n"));

    TOdbcConnection connection;
    connection.SetDatabaseName("NOFILE");
    try {
        connection.Open();
        ADD_FAILURE() << "the connection opened";
    } catch (const TDatabaseError& error) {
        EXPECT_THAT(error.what(), HasSubstr("connect failed"));
        EXPECT_EQ(error.SqlState(), "HY000");
    }
    EXPECT_FALSE(connection.Connected());
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// Without NoCreat the same driver makes the missing file and connects to an
// empty database: what NoCreat is there to prevent.
TEST(SqliteDataSourceTest, WithoutNoCreatAMissingFileBecomesAnEmptyDatabase) {
    // An explicit NoCreat of 0 takes the place of the default that the previous test found.
    TestDataSource source(Backend::Sqlite);
    const std::string missing = source.Folder().File("created.db");
    source.Config().AddDsn(
        {"MAKESFILE", {{"Driver", SqliteDriverName}, {"Database", missing}, {"NoCreat", "0"}}});
    TOdbcConnection connection;
    connection.SetDatabaseName("MAKESFILE");
    EXPECT_NO_THROW(connection.Open());
    EXPECT_TRUE(connection.Connected());
    connection.Close();
    EXPECT_TRUE(std::filesystem::exists(missing));
}

class ConnectionTest : public DatabaseTest {};

TEST_P(ConnectionTest, OpensUnderItsNameAndCloses) {
    TOdbcConnection connection;
    ConnectTo(connection, Source());
    ASSERT_TRUE(connection.Connected());
    // ConnectTo leaves exactly two login parameters, the user name and the password.
    EXPECT_EQ(connection.LoginParams().size(), 2u);
    EXPECT_EQ(connection.DbmsName(), GetParam() == Backend::Sqlite ? "SQLite" : "PostgreSQL");
    // Opening again is harmless, renaming an open connection is not allowed.
    EXPECT_NO_THROW(connection.Open());
    EXPECT_THROW(connection.SetDatabaseName("OTHER"), TDatabaseError);
    connection.Close();
    EXPECT_FALSE(connection.Connected());
    ConnectTo(connection, Source());
    EXPECT_TRUE(connection.Connected());
}

TEST_P(ConnectionTest, ClosingTheConnectionClosesItsQueries) {
    Source().Database().Execute("INSERT INTO NV_SITES (STATION_ID) VALUES ('S1'), ('S2');");
    auto connection = std::make_unique<TOdbcConnection>();
    ConnectTo(*connection, Source());
    TOdbcQuery query(connection.get());
    query.SetSql("SELECT STATION_ID FROM NV_SITES ORDER BY STATION_ID");
    query.Open();
    ASSERT_TRUE(query.Active());
    EXPECT_EQ(query.Text("STATION_ID"), "S1");

    // Closing makes the query inactive, and reopening it then fails until the connection is opened
    // again.
    connection->Close();
    EXPECT_FALSE(query.Active());
    EXPECT_THAT([&] { query.Open(); },
                ::testing::ThrowsMessage<TDatabaseError>(HasSubstr("not connected")));

    // Opened again, the same query runs; a destroyed connection leaves it closed.
    ConnectTo(*connection, Source());
    query.Open();
    EXPECT_EQ(query.RowCount(), 2);
    // The query keeps working with the same connection object; destroying that object leaves the
    // query closed rather than active.
    connection.reset();
    EXPECT_FALSE(query.Active());
}

// The system never writes: the session refuses changes, whatever the SQL.
TEST_P(ConnectionTest, RefusesToWrite) {
    TOdbcConnection connection;
    ConnectTo(connection, Source());
    TOdbcQuery query(&connection);
    query.SetSql("INSERT INTO NV_SITES (STATION_ID) VALUES (:SiteID)");
    query.BindText("SiteID", "WRITTEN");
    const char* refusal =
        GetParam() == Backend::Sqlite ? "readonly database" : "read-only transaction";
    // The refusal differs by backend: SQLite reports a read-only database, and PostgreSQL reports
    // a read-only transaction.
    EXPECT_THAT([&] { query.Open(); },
                ::testing::ThrowsMessage<TDatabaseError>(HasSubstr(refusal)));
    // The count is read through the fixture's own database, so it shows whether the row really was
    // written.
    EXPECT_EQ(Source().Database().QueryText("SELECT COUNT(*) FROM NV_SITES"), "0\n");
}

// Each test in ConnectionTest runs once per backend and is named by BackendName.
INSTANTIATE_TEST_SUITE_P(Databases, ConnectionTest, AllBackends(), BackendName);

} // namespace
