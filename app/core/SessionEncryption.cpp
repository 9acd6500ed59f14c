// Whether a database session's credentials and data cross the network in
// clear: psqlODBC leaves TLS off when a data source names no SSLmode, even
// where PGSSLMODE asks for it.

#include "app/core/SessionEncryption.h"

#include "odbc/OdbcConnection.h"
#include "odbc/OdbcQuery.h"
#include "support/Format.h"

bool IsLocalServerAddress(const std::optional<std::string>& address) {
    if (!address || address->empty())
        return true;
    const std::string& text = *address;
    return text.starts_with("127.") || text == "::1" || text.starts_with("::ffff:127.");
}

std::string UnencryptedSessionWarning(const std::string& alias, bool encrypted,
                                      const std::optional<std::string>& serverAddress) {
    if (encrypted || IsLocalServerAddress(serverAddress))
        return {};
    return FormatText("Warning: the session with database \"%p\" at %p is not encrypted: its user "
                      "name, password and data cross the network in clear. Set SSLmode=require "
                      "(or verify-full) for the data source in odbc.ini to turn TLS on",
                      {alias, *serverAddress});
}

std::optional<TSessionEncryption> AskSessionEncryption(const std::string& alias) {
    const TOdbcConnection* connection = TOdbcConnection::Find(alias);
    // Only a PostgreSQL connection can be asked, because the query reads pg_stat_ssl. An alias
    // with no open connection also gives nothing, and so no warning.
    if (connection == nullptr || connection->DbmsName() != "PostgreSQL")
        return std::nullopt;
    TOdbcQuery query;
    query.SetDatabaseName(alias);
    query.SetSql("SELECT CASE WHEN ssl THEN 'YES' ELSE 'NO' END AS ENCRYPTED, "
                 "host(inet_server_addr()) AS ADDRESS FROM pg_stat_ssl WHERE pid = "
                 "pg_backend_pid()");
    query.Open();
    TSessionEncryption session;
    // With no row for this backend the defaults stand: unencrypted with no address.
    // UnencryptedSessionWarning takes that as local and gives no warning.
    if (query.Eof())
        return session;
    session.encrypted = query.Text("ENCRYPTED") == "YES";
    if (!query.IsNull("ADDRESS"))
        session.serverAddress = query.Text("ADDRESS");
    return session;
}

std::string SessionEncryptionWarning(const std::string& alias) {
    const std::optional<TSessionEncryption> session = AskSessionEncryption(alias);
    return session ? UnencryptedSessionWarning(alias, session->encrypted, session->serverAddress)
                   : std::string();
}
