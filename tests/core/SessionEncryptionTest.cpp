/*
 * Tests the warning for a database session that is not encrypted. UnencryptedSessionWarning is a
 * pure function, checked over a table of encryption flags and server addresses.
 * AskSessionEncryption and SessionEncryptionWarning are checked against live sessions on the
 * PostgreSQL and SQLite test sources. In the table, only unencrypted sessions at addresses off
 * this machine are warned. Loopback addresses in IPv4, IPv6 and IPv4-mapped form, and a session
 * with no address, are not.
 */
#include "app/core/SessionEncryption.h"

#include "odbc/OdbcConnection.h"
#include "tests/dbfixture/DbFixture.h"
#include "tests/odbc/OdbcTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// A session in clear is warned of only when it leaves this machine.
TEST(SessionEncryption, WarnsOfASessionInClearToAnotherMachine) {
    // A std::nullopt address stands for a session with no network address, labelled "(socket)" in
    // failure output.
    struct TCase {
        bool encrypted;
        std::optional<std::string> address;
        bool warned;
    };
    const TCase cases[] = {
        {false, "10.1.2.3", true}, {false, "db.example.org", true},    {false, "2001:db8::5", true},
        {true, "10.1.2.3", false}, {false, "127.0.0.1", false},        {false, "127.3.4.5", false},
        {false, "::1", false},     {false, "::ffff:127.0.0.1", false}, {false, std::nullopt, false},
        {false, "", false},
    };
    for (const TCase& c : cases) {
        const std::string warning = UnencryptedSessionWarning("NVDB", c.encrypted, c.address);
        // Whether a warning appears is checked for every case. The exact text is checked only
        // where one is expected, and each warned case has an address, so dereferencing it is
        // sound.
        EXPECT_EQ(!warning.empty(), c.warned) << c.address.value_or("(socket)") << c.encrypted;
        if (c.warned) {
            EXPECT_EQ(warning, "Warning: the session with database \"NVDB\" at " + *c.address +
                                   " is not encrypted: its user name, password and data cross "
                                   "the network in clear. Set SSLmode=require (or verify-full) "
                                   "for the data source in odbc.ini to turn TLS on");
        }
    }
}

// The server of a real session is asked: the tests' PostgreSQL server
// answers on the loopback address without TLS; SQLite cannot be asked.
TEST(SessionEncryption, AsksTheServerOfTheSession) {
    for (const Backend backend : {Backend::Postgres, Backend::Sqlite}) {
        TestDataSource source(backend);
        TOdbcConnection connection;
        ConnectTo(connection, source);

        // The result is optional: SQLite gives none because it cannot be asked, and PostgreSQL
        // reports its flag and server address.
        const std::optional<TSessionEncryption> session = AskSessionEncryption(source.DsnName());

        if (backend == Backend::Sqlite) {
            EXPECT_FALSE(session);
            continue;
        }
        ASSERT_TRUE(session);
        EXPECT_FALSE(session->encrypted);
        EXPECT_EQ(session->serverAddress, std::optional<std::string>("127.0.0.1"));
        // An unencrypted session at the loopback address gives no warning, consistent with the
        // table's loopback rows.
        EXPECT_EQ(SessionEncryptionWarning(source.DsnName()), "");
    }
}

} // namespace
