#include "app/core/NVDatabase.h"

#include "app/core/CoreMessages.h"
#include "app/core/HomeFolder.h"
#include "odbc/DataSourceFiles.h"
#include "odbc/OdbcConnection.h"
#include "odbc/OdbcQuery.h"
#include "support/Format.h"
#include "support/UserMessages.h"

#include <dlfcn.h>

#include <exception>

namespace {

// Drivers such as the SQLite3 one load libodbcinst, which caches what it reads
// of the ini files, and unload it with themselves at every disconnect, losing
// that cache each time. Kept loaded for the life of the process, the cache is
// made once.
void KeepDriverConfigLoaded() {
    static const void* const library = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
    static_cast<void>(library);
}

} // namespace

TNVDatabase::TNVDatabase() : connection_(std::make_unique<TOdbcConnection>()) {}

TNVDatabase::~TNVDatabase() = default;

std::string TNVDatabase::HomeFolder() {
    return ::HomeFolder();
}

bool TNVDatabase::Connect() {
    return Connect([](const std::string& message) { ShowErrorMessage(message); });
}

bool TNVDatabase::Connect(const std::function<void(const std::string& message)>& report) {
    if (connection_->Connected())
        return true;
    KeepDriverConfigLoaded();
    try {
        connection_->SetDatabaseName(Alias);
        connection_->ClearLoginParams();
        connection_->AddLoginParam("USER NAME=" + UserName);
        connection_->AddLoginParam("PASSWORD=" + Password);
        connection_->SetLoginTimeout(Timeouts.Login);
        connection_->SetQueryTimeout(Timeouts.Query);
        connection_->Open();
        return connection_->Connected();
    } catch (const std::exception& error) {
        report(FormatText(ConnectFailedText, {ConnectFailureText(error, Alias)}));
        return false;
    }
}

bool TNVDatabase::Disconnect(std::string* reason) {
    try {
        connection_->Close();
        return true;
    } catch (const std::exception& error) {
        if (reason != nullptr)
            *reason = error.what();
        return false;
    }
}

bool TNVDatabase::IsConnected() const {
    return connection_->Connected();
}

std::optional<TSessionSecurity> TNVDatabase::SessionSecurity() const {
    if (!connection_->Connected() || connection_->DbmsName() != "PostgreSQL")
        return std::nullopt;
    TOdbcQuery query(connection_.get());
    // inet_server_addr() is NULL over a local socket; pg_stat_ssl has a row
    // for every session, ssl true when it is encrypted.
    query.SetSql("SELECT COALESCE(host(inet_server_addr()), '') AS address,"
                 " CASE WHEN ssl THEN 'yes' ELSE 'no' END AS encrypted"
                 " FROM pg_stat_ssl WHERE pid = pg_backend_pid()");
    query.Open();
    TSessionSecurity session;
    if (!query.Eof()) {
        session.ServerAddress = query.Text("address");
        session.Encrypted = query.Text("encrypted") == "yes";
    }
    query.Close();
    return session;
}
