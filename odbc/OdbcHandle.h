/*
 * Wraps an ODBC handle in a move-only owner that frees it with SQLFreeHandle for its handle type.
 * It also allocates handles under a parent, where a failed allocation becomes the error CheckOdbc
 * throws. A moved-from owner holds null and frees nothing.
 */
#pragma once

#include "odbc/DatabaseError.h"

#include <sql.h>

#include <utility>

// Owns one ODBC handle of the given type and frees it on destruction.
template <SQLSMALLINT HandleType> class TOdbcHandle {
  public:
    TOdbcHandle() = default;
    explicit TOdbcHandle(SQLHANDLE handle) : handle_(handle) {}
    TOdbcHandle(const TOdbcHandle&) = delete;
    TOdbcHandle& operator=(const TOdbcHandle&) = delete;
    TOdbcHandle(TOdbcHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    TOdbcHandle& operator=(TOdbcHandle&& other) noexcept {
        if (this != &other)
            Reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    ~TOdbcHandle() { Reset(); }

    SQLHANDLE Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

    // The handle already held is freed before the new one is stored. So the new handle must not be
    // the one already held.
    void Reset(SQLHANDLE handle = nullptr) {
        if (handle_ != nullptr)
            SQLFreeHandle(HandleType, handle_);
        handle_ = handle;
    }

  private:
    SQLHANDLE handle_ = nullptr;
};

using TEnvironmentHandle = TOdbcHandle<SQL_HANDLE_ENV>;
using TConnectionHandle = TOdbcHandle<SQL_HANDLE_DBC>;
using TStatementHandle = TOdbcHandle<SQL_HANDLE_STMT>;

// Allocates a handle of HandleType under parent; throws the parent's diagnostics.
template <SQLSMALLINT HandleType>
TOdbcHandle<HandleType> AllocateHandle(SQLSMALLINT parentType, SQLHANDLE parent) {
    SQLHANDLE handle = nullptr;
    // Diagnostics are read from the parent, since a failed allocation leaves no handle of its own
    // to ask.
    CheckOdbc(SQLAllocHandle(HandleType, parent, &handle), parentType, parent, "SQLAllocHandle");
    return TOdbcHandle<HandleType>(handle);
}
