#pragma once

#include <sql.h>

#include <stdexcept>
#include <string>

// A failure of the database layer; the message is the driver's own text.
class TDatabaseError : public std::runtime_error {
  public:
    explicit TDatabaseError(const std::string& message, std::string sqlState = {})
        : std::runtime_error(message), sqlState_(std::move(sqlState)) {}

    // The five-character state of the first diagnostic record, empty when the
    // failure did not come from the driver.
    const std::string& SqlState() const { return sqlState_; }

  private:
    std::string sqlState_;
};

// Throws the diagnostics of handle when result is a failure; "what" names the
// call for the rare failure that leaves no diagnostic record.
void CheckOdbc(SQLRETURN result, SQLSMALLINT handleType, SQLHANDLE handle, const char* what);

// The diagnostic records of a handle as one error.
TDatabaseError OdbcError(SQLSMALLINT handleType, SQLHANDLE handle, const char* what);
