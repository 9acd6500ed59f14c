#pragma once

#include "odbc/OdbcHandle.h"

#include <sql.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

class TOdbcQuery;

// One connection to an ODBC data source, named by its database name (the
// alias), opened read-only where the driver allows it. Queries are given the
// connection they run on.
class TOdbcConnection {
  public:
    TOdbcConnection() = default;
    TOdbcConnection(const TOdbcConnection&) = delete;
    TOdbcConnection& operator=(const TOdbcConnection&) = delete;
    ~TOdbcConnection();

    const std::string& DatabaseName() const { return databaseName_; }
    // Refused while the connection is open.
    void SetDatabaseName(std::string_view name);

    // Login parameters, each "NAME=value"; "USER NAME" and "PASSWORD" become
    // the user and password of the data source, other names are passed on to
    // the driver as they are.
    const std::vector<std::string>& LoginParams() const { return loginParams_; }
    void ClearLoginParams() { loginParams_.clear(); }
    void AddLoginParam(std::string_view param) { loginParams_.emplace_back(param); }

    // How long the login may take, and each statement's call into the driver
    // (0 for no bound). Both take effect at the next Open. The query timeout
    // is the SQLite driver's busy timeout, in place of its data source's
    // "Timeout", as that driver waits on a locked database and ignores the
    // statement attribute; on PostgreSQL it is the session's statement_timeout.
    std::chrono::seconds LoginTimeout() const { return loginTimeout_; }
    void SetLoginTimeout(std::chrono::seconds timeout) { loginTimeout_ = timeout; }
    std::chrono::seconds QueryTimeout() const { return queryTimeout_; }
    void SetQueryTimeout(std::chrono::seconds timeout) { queryTimeout_ = timeout; }
    // Bounds a statement of this connection by the query timeout; a driver
    // that cannot keep to it declines, which leaves the statement unbounded.
    void BoundStatement(SQLHSTMT statement) const;
    // When a call of a statement begun now must end at the latest.
    std::chrono::steady_clock::time_point QueryDeadline() const;
    // After a call of statement failed: true when SQLite found the database
    // locked and deadline has not come, so that the call is made again.
    // SQLite waits for a lock in short slices, as its driver's own cancel
    // does not end that wait; between them a cancel is seen.
    bool RetryWhenBusy(SQLHSTMT statement, std::chrono::steady_clock::time_point deadline) const;
    // Ends, from another thread, the call that statement of this connection
    // is in: PostgreSQL's server is asked through a connection of its own,
    // as psqlODBC's SQLCancel does not reach a statement still being opened;
    // SQLite's wait ends with its slice (its driver's SQLCancel would close
    // the statement under the call); other drivers get SQLCancel.
    void CancelStatement(SQLHSTMT statement) const;

    // Does nothing when open already; throws TDatabaseError with the driver's
    // message when the data source cannot be reached.
    void Open();
    // Closes the queries running on this connection first; throws
    // TDatabaseError with the driver's message when it will not disconnect.
    void Close();
    bool Connected() const { return static_cast<bool>(handle_); }

    // The name of the database system, as the driver reports it.
    const std::string& DbmsName() const { return dbmsName_; }

    SQLHDBC Handle() const { return handle_.Get(); }
    void Attach(TOdbcQuery* query);
    void Detach(TOdbcQuery* query);

  private:
    std::string ConnectionString() const;
    // One attempt of Open.
    void OpenOnce();
    // Read-only where the database system enforces it, and the query timeout
    // as PostgreSQL's statement_timeout.
    void SetUpSession();
    // Close without throwing, for the destructor as well.
    SQLRETURN Disconnect() noexcept;

    std::string databaseName_;
    std::chrono::seconds loginTimeout_{15};
    std::chrono::seconds queryTimeout_{0};
    // The query timeout of the open connection, which its statements take.
    std::chrono::seconds openQueryTimeout_{0};
    std::vector<std::string> loginParams_;
    TConnectionHandle handle_;
    std::string dbmsName_;
    // The PostgreSQL server process of the session, 0 for other systems.
    long backendPid_ = 0;
    std::vector<TOdbcQuery*> queries_;
};
