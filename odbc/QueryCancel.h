#pragma once

#include <sql.h>

#include <mutex>
#include <utility>
#include <vector>

class TOdbcConnection;

// Ends the driver calls of a set of queries from another thread: each
// statement in a call when Cancel comes is cancelled the way its connection
// knows (SQLCancel, which ODBC allows across threads, or the server's own
// cancel), and every later call is refused until Reset.
class TQueryCancel {
  public:
    void Cancel();
    bool Cancelled() const;
    // A new piece of work begins: an earlier Cancel is spent.
    void Reset();

    // Marks a statement of connection as in a driver call for as long as it
    // lives; throws TDatabaseError when the set was cancelled already. A null
    // set does nothing.
    class TCall {
      public:
        TCall(TQueryCancel* cancel, SQLHSTMT statement, const TOdbcConnection* connection);
        TCall(const TCall&) = delete;
        TCall& operator=(const TCall&) = delete;
        ~TCall();

      private:
        TQueryCancel* cancel_;
        SQLHSTMT statement_;
    };

    static constexpr const char* CancelledText = "The query was cancelled";

  private:
    mutable std::mutex mutex_;
    bool cancelled_ = false;
    std::vector<std::pair<SQLHSTMT, const TOdbcConnection*>> inCall_;
};
