#include "tests/core/CoreTestSupport.h"

#include "app/core/NVDatabase.h"
#include "app/core/SessionSecurity.h"
#include "support/UserMessages.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// An address of one of this machine's interfaces other than loopback; empty
// when it has none.
std::string OwnInterfaceAddress() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return {};
    std::string found;
    for (const ifaddrs* entry = list; entry != nullptr && found.empty(); entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if ((ntohl(v4->sin_addr.s_addr) >> 24) != 127 &&
            ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text) != nullptr)
            found = text;
    }
    ::freeifaddrs(list);
    return found;
}

struct TSessionCase {
    const char* what;
    TSessionSecurity session;
    bool warns;
};

// The decision on the server's answer: only a session in clear to another
// machine is warned about.
TEST(SessionSecurity, OnlyACleartextSessionToAnotherMachineWarns) {
    std::vector<TSessionCase> cases = {
        {"local socket", {"", false}, false},
        {"loopback", {"127.0.0.1", false}, false},
        {"other loopback", {"127.8.9.10", false}, false},
        {"IPv6 loopback", {"::1", false}, false},
        {"IPv4 loopback as IPv6", {"::ffff:127.0.0.1", false}, false},
        {"another machine in clear", {"192.0.2.10", false}, true},
        {"another machine in clear over IPv6", {"2001:db8::5", false}, true},
        {"another machine encrypted", {"192.0.2.10", true}, false},
        {"another machine encrypted over IPv6", {"2001:db8::5", true}, false},
    };
    if (const std::string own = OwnInterfaceAddress(); !own.empty())
        cases.push_back({"this machine's own interface", {own, false}, false});
    for (const TSessionCase& test : cases) {
        const std::string warning = CleartextSessionWarning("NVREMOTE", test.session);
        EXPECT_EQ(!warning.empty(), test.warns) << test.what;
        if (test.warns) {
            EXPECT_EQ(warning,
                      "Warning: the session with \"NVREMOTE\" at " + test.session.ServerAddress +
                          " is not encrypted: the password and the data cross the network in "
                          "clear. Turn TLS on with SSLmode = require (or verify-full) in the data "
                          "source's entry in odbc.ini")
                << test.what;
        }
    }
}

// The question to the real server: the fixture's cluster is reached at
// 127.0.0.1 without TLS, which is local and so not warned about.
TEST(SessionSecurity, TheServerTellsItsAddressAndThatTheSessionIsInClear) {
    TestDataSource source(Backend::Postgres);
    TNVDatabase database;
    database.Alias = source.DsnName();
    database.UserName = source.Database().UserName();
    database.Password = source.Database().Password();
    ASSERT_TRUE(database.Connect([](const std::string& message) { ADD_FAILURE() << message; }));
    const std::optional<TSessionSecurity> session = database.SessionSecurity();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->ServerAddress, "127.0.0.1");
    EXPECT_FALSE(session->Encrypted);
    EXPECT_EQ(CleartextSessionWarning(database.Alias, *session), "");
    database.Disconnect();
}

TEST(SessionSecurity, OtherDatabaseSystemsAreNotAsked) {
    TestDataSource source(Backend::Sqlite);
    TNVDatabase database;
    database.Alias = source.DsnName();
    ASSERT_TRUE(database.Connect([](const std::string& message) { ADD_FAILURE() << message; }));
    EXPECT_FALSE(database.SessionSecurity());
    database.Disconnect();
}

// What the README says of psqlODBC: without SSLmode in the data source it
// asks for no TLS, even with PGSSLMODE=require in the environment; with
// SSLmode = require it insists on TLS, which this server does not offer.
TEST(SessionSecurity, PsqlOdbcTakesTheModeFromTheDataSourceOnly) {
    TestDataSource source(Backend::Postgres);
    const char* old = std::getenv("PGSSLMODE");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("PGSSLMODE", "require", 1);
    DsnEntry required = source.Database().Dsn(source.DsnName() + "TLS");
    required.attributes.emplace_back("SSLmode", "require");
    source.Config().AddDsn(required);
    const auto connects = [&source](const std::string& alias) {
        TNVDatabase database;
        database.Alias = alias;
        database.UserName = source.Database().UserName();
        database.Password = source.Database().Password();
        const bool connected = database.Connect([](const std::string&) {});
        database.Disconnect();
        return connected;
    };
    EXPECT_TRUE(connects(source.DsnName()));
    EXPECT_FALSE(connects(required.name));
    if (saved)
        ::setenv("PGSSLMODE", saved->c_str(), 1);
    else
        ::unsetenv("PGSSLMODE");
}

} // namespace
