#pragma once

#include "app/core/PasswordSources.h"
#include "app/core/SessionSecurity.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TOdbcConnection;

// How long a login, and each call of a statement into the driver, may take
// before it fails; 0 for no bound.
struct TDatabaseTimeouts {
    std::chrono::seconds Login{15};
    std::chrono::seconds Query{60};
};

// One database connection of the program with its credentials. The password
// is kept in clear text in memory only.
class TNVDatabase {
  public:
    std::string Alias;
    std::string UserName;
    std::string Password;
    // Where Password came from; a password from outside the settings file is
    // never written into it.
    TPasswordOrigin PasswordOrigin = TPasswordOrigin::Stored;
    // Taken at the next connect.
    TDatabaseTimeouts Timeouts;

    TNVDatabase();
    TNVDatabase(const TNVDatabase&) = delete;
    TNVDatabase& operator=(const TNVDatabase&) = delete;
    ~TNVDatabase();

    static std::string HomeFolder();

    // True when connected; a failure is shown as "Error 1312" and gives false.
    bool Connect();
    // As Connect, with the "Error 1312" text handed to report instead of a box.
    bool Connect(const std::function<void(const std::string& message)>& report);
    // False when closing failed; reason, when given, then holds the driver's text.
    bool Disconnect(std::string* reason = nullptr);
    bool IsConnected() const;
    // What the program's queries on this database run on, open or not.
    TOdbcConnection* Connection() const { return connection_.get(); }
    // What a PostgreSQL server says of the open session; nothing for another
    // database system or a closed connection. Throws TDatabaseError.
    std::optional<TSessionSecurity> SessionSecurity() const;

  private:
    std::unique_ptr<TOdbcConnection> connection_;
};
