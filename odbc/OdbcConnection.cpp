#include "odbc/OdbcConnection.h"

#include "odbc/OdbcEnvironment.h"
#include "odbc/OdbcQuery.h"

#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <strings.h>

namespace {

// How long SQLite waits for a locked database in one call; the calls are
// made again until the query timeout has run out.
constexpr int BusySliceMs = 200;
constexpr SQLINTEGER SqliteBusy = 5;
constexpr const char* SqliteBusyText = "database is locked";

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A value in braces when it holds a character that would end or confuse the
// attribute; a closing brace inside is doubled.
std::string ConnectionValue(std::string_view value) {
    const bool plain = value.find_first_of(";{}=") == std::string_view::npos &&
                       (value.empty() || (value.front() != ' ' && value.back() != ' '));
    if (plain)
        return std::string(value);
    std::string quoted = "{";
    for (const char c : value) {
        quoted += c;
        if (c == '}')
            quoted += '}';
    }
    quoted += '}';
    return quoted;
}

TStatementHandle ExecuteDirect(SQLHDBC connection, const char* sql) {
    TStatementHandle statement = AllocateHandle<SQL_HANDLE_STMT>(SQL_HANDLE_DBC, connection);
    CheckOdbc(
        SQLExecDirect(statement.Get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS),
        SQL_HANDLE_STMT, statement.Get(), "SQLExecDirect");
    return statement;
}

void ExecuteDirect(const TOdbcConnection& connection, const char* sql) {
    TStatementHandle statement =
        AllocateHandle<SQL_HANDLE_STMT>(SQL_HANDLE_DBC, connection.Handle());
    connection.BoundStatement(statement.Get());
    CheckOdbc(
        SQLExecDirect(statement.Get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS),
        SQL_HANDLE_STMT, statement.Get(), "SQLExecDirect");
}

// The whole number in the first column of the first row of sql's result.
long QueryNumber(SQLHDBC connection, const char* sql) {
    const TStatementHandle statement = ExecuteDirect(connection, sql);
    CheckOdbc(SQLFetch(statement.Get()), SQL_HANDLE_STMT, statement.Get(), "SQLFetch");
    SQLINTEGER number = 0;
    SQLLEN indicator = 0;
    CheckOdbc(SQLGetData(statement.Get(), 1, SQL_C_SLONG, &number, 0, &indicator), SQL_HANDLE_STMT,
              statement.Get(), "SQLGetData");
    return indicator == SQL_NULL_DATA ? 0 : number;
}

} // namespace

TOdbcConnection::~TOdbcConnection() {
    // Nobody is left to hear why a close failed: an owner that must know
    // closes before it lets the connection go.
    if (Connected())
        Disconnect();
}

void TOdbcConnection::SetDatabaseName(std::string_view name) {
    if (Connected())
        throw TDatabaseError("Cannot change the database name of an open connection");
    databaseName_ = name;
}

std::string TOdbcConnection::ConnectionString() const {
    std::string text = "DSN=" + ConnectionValue(databaseName_) + ";";
    // psqlODBC would read each result whole, however few of its rows are
    // asked for: through a cursor it holds a block of rows at a time. Other
    // drivers pass over the keys.
    text += "UseDeclareFetch=1;Fetch=1000;";
    // Timeout is the SQLite driver's busy timeout in milliseconds: a slice of
    // the query timeout, as nothing ends the driver's wait before it runs
    // out; the calls are made again until the query timeout has (Open,
    // RetryWhenBusy). psqlODBC would set statement_timeout from each
    // statement and reset it for its own catalogue queries, which left the
    // server's parse of the next query unbounded: it keeps out, and the
    // session's timeout set after connecting holds for every statement.
    if (queryTimeout_.count() > 0)
        text += "Timeout=" +
                std::to_string(std::min<long long>(queryTimeout_.count() * 1000, BusySliceMs)) +
                ";IgnoreTimeout=1;";
    for (const std::string& param : loginParams_) {
        const size_t equals = param.find('=');
        if (equals == std::string::npos)
            throw TDatabaseError("Login parameter \"" + param + "\" has no \"=\"");
        const std::string_view name = std::string_view(param).substr(0, equals);
        const std::string_view value = std::string_view(param).substr(equals + 1);
        std::string key;
        if (SameName(name, "USER NAME"))
            key = "UID";
        else if (SameName(name, "PASSWORD"))
            key = "PWD";
        else
            key = name;
        if (value.empty() && (key == "UID" || key == "PWD"))
            continue;
        text += key + "=" + ConnectionValue(value) + ";";
    }
    return text;
}

void TOdbcConnection::Open() {
    if (Connected())
        return;
    if (databaseName_.empty())
        throw TDatabaseError("No database name given for the connection");
    const auto deadline = std::chrono::steady_clock::now() + queryTimeout_;
    for (;;) {
        try {
            OpenOnce();
            return;
        } catch (const TDatabaseError& error) {
            // A locked SQLite database is waited for in slices, as its statements are.
            const bool busy =
                std::string_view(error.what()).find(SqliteBusyText) != std::string_view::npos;
            if (!busy || queryTimeout_.count() <= 0 || std::chrono::steady_clock::now() >= deadline)
                throw;
        }
    }
}

void TOdbcConnection::OpenOnce() {
    const SQLHENV environment = OdbcEnvironment();
    TConnectionHandle connection = AllocateHandle<SQL_HANDLE_DBC>(SQL_HANDLE_ENV, environment);
    SQLSetConnectAttr(connection.Get(), SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeout_.count())), 0);
    // Drivers that do not know the access mode simply decline it.
    SQLSetConnectAttr(connection.Get(), SQL_ATTR_ACCESS_MODE,
                      reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    std::string text = ConnectionString();
    SQLSMALLINT outLength = 0;
    const SQLRETURN r = SQLDriverConnect(
        connection.Get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
        static_cast<SQLSMALLINT>(text.size()), nullptr, 0, &outLength, SQL_DRIVER_NOPROMPT);
    std::fill(text.begin(), text.end(), '\0');
    CheckOdbc(r, SQL_HANDLE_DBC, connection.Get(), "SQLDriverConnect");

    handle_ = std::move(connection);
    openQueryTimeout_ = queryTimeout_;
    try {
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        CheckOdbc(SQLGetInfo(handle_.Get(), SQL_DBMS_NAME, name, sizeof name, &nameLength),
                  SQL_HANDLE_DBC, handle_.Get(), "SQLGetInfo");
        dbmsName_ = reinterpret_cast<const char*>(name);
        SetUpSession();
    } catch (const TDatabaseError&) {
        SQLDisconnect(handle_.Get());
        handle_.Reset();
        dbmsName_.clear();
        backendPid_ = 0;
        throw;
    }
}

void TOdbcConnection::SetUpSession() {
    // The access mode attribute is only advice to most drivers; these two
    // database systems enforce a read-only session themselves.
    if (dbmsName_ == "PostgreSQL") {
        backendPid_ = QueryNumber(handle_.Get(), "SELECT pg_backend_pid()");
        ExecuteDirect(*this, "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
        if (openQueryTimeout_.count() > 0) {
            const std::string timeout =
                "SET statement_timeout = " + std::to_string(openQueryTimeout_.count() * 1000);
            ExecuteDirect(*this, timeout.c_str());
        }
    } else if (dbmsName_ == "SQLite") {
        ExecuteDirect(*this, "PRAGMA query_only = 1");
    }
}

// For drivers that honour the attribute; PostgreSQL and SQLite are bounded
// through the connection string and SetUpSession.
void TOdbcConnection::BoundStatement(SQLHSTMT statement) const {
    if (openQueryTimeout_.count() <= 0)
        return;
    SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(openQueryTimeout_.count())),
                   0);
}

std::chrono::steady_clock::time_point TOdbcConnection::QueryDeadline() const {
    const auto now = std::chrono::steady_clock::now();
    return openQueryTimeout_.count() > 0 ? now + openQueryTimeout_
                                         : std::chrono::steady_clock::time_point::max();
}

bool TOdbcConnection::RetryWhenBusy(SQLHSTMT statement,
                                    std::chrono::steady_clock::time_point deadline) const {
    if (dbmsName_ != "SQLite" || openQueryTimeout_.count() <= 0 ||
        std::chrono::steady_clock::now() >= deadline)
        return false;
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER nativeError = 0;
    SQLCHAR text[SQL_MAX_MESSAGE_LENGTH] = {};
    SQLSMALLINT length = 0;
    const SQLRETURN read = SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, state, &nativeError, text,
                                         sizeof text, &length);
    return SQL_SUCCEEDED(read) && nativeError == SqliteBusy;
}

void TOdbcConnection::CancelStatement(SQLHSTMT statement) const {
    if (dbmsName_ == "SQLite")
        return;
    if (backendPid_ <= 0) {
        SQLCancel(statement);
        return;
    }
    try {
        TConnectionHandle other = AllocateHandle<SQL_HANDLE_DBC>(SQL_HANDLE_ENV, OdbcEnvironment());
        SQLSetConnectAttr(other.Get(), SQL_ATTR_LOGIN_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeout_.count())),
                          0);
        std::string text = ConnectionString();
        const SQLRETURN r = SQLDriverConnect(
            other.Get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
            static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        std::fill(text.begin(), text.end(), '\0');
        CheckOdbc(r, SQL_HANDLE_DBC, other.Get(), "SQLDriverConnect");
        const std::string cancel = "SELECT pg_cancel_backend(" + std::to_string(backendPid_) + ")";
        ExecuteDirect(other.Get(), cancel.c_str());
        SQLDisconnect(other.Get());
    } catch (const TDatabaseError&) {
        // The statement then ends at the query timeout, as it would have.
    }
}

void TOdbcConnection::Close() {
    if (!Connected())
        return;
    const SQLHDBC connection = handle_.Get();
    CheckOdbc(Disconnect(), SQL_HANDLE_DBC, connection, "SQLDisconnect");
}

SQLRETURN TOdbcConnection::Disconnect() noexcept {
    while (!queries_.empty())
        queries_.back()->ReleaseStatement();
    const SQLRETURN result = SQLDisconnect(handle_.Get());
    // A refused disconnect keeps the handle, whose diagnostics say why.
    if (SQL_SUCCEEDED(result)) {
        handle_.Reset();
        dbmsName_.clear();
    }
    return result;
}

void TOdbcConnection::Attach(TOdbcQuery* query) {
    if (std::find(queries_.begin(), queries_.end(), query) == queries_.end())
        queries_.push_back(query);
}

void TOdbcConnection::Detach(TOdbcQuery* query) {
    std::erase(queries_, query);
}
