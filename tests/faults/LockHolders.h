#pragma once

// Other programs holding a test database, or its data table, locked.

#include "tests/core/CoreTestSupport.h"
#include "tests/dbfixture/SqliteLock.h"
#include "tests/dbfixture/TestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using Clock = std::chrono::steady_clock;

inline bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto until = Clock::now() + limit;
    while (!done() && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
}

// Another program holding the database, or its data table, until released.
class TLockHolder {
  public:
    virtual ~TLockHolder() = default;
    virtual void Release() = 0;
};

// A SQLite database held by another process in an exclusive transaction.
class TSqliteHolder : public TLockHolder {
  public:
    explicit TSqliteHolder(const std::string& database) : lock_(database) {}
    void Release() override { lock_.Release(); }

  private:
    SqliteLock lock_;
};

// NV_DATA1 held by another PostgreSQL session in ACCESS EXCLUSIVE mode.
class TPostgresHolder : public TLockHolder {
  public:
    explicit TPostgresHolder(TestDatabase& database) : database_(database) {
        holder_ = std::thread([this] {
            try {
                database_.QueryText("SET application_name = 'zrholder'; BEGIN; "
                                    "LOCK TABLE NV_DATA1 IN ACCESS EXCLUSIVE MODE; "
                                    "SELECT pg_sleep(600);");
            } catch (const std::exception&) {
                // The cancel that releases the lock ends the session's
                // statement with an error: that is its way out.
            }
        });
        EXPECT_TRUE(WaitUntil(
            [&] {
                return database_.QueryText("SELECT count(*) FROM pg_locks l JOIN pg_class c ON "
                                           "c.oid = l.relation WHERE c.relname = 'nv_data1' AND "
                                           "l.mode = 'AccessExclusiveLock' AND l.granted") == "1\n";
            },
            std::chrono::seconds(20)));
    }
    ~TPostgresHolder() override { Release(); }
    void Release() override {
        if (!holder_.joinable())
            return;
        database_.QueryText("SELECT pg_cancel_backend(pid) FROM pg_stat_activity "
                            "WHERE application_name = 'zrholder'");
        holder_.join();
    }

  private:
    TestDatabase& database_;
    std::thread holder_;
};

// The data of a test data source held by another program.
inline std::unique_ptr<TLockHolder> HoldData(TestDataSource& source) {
    if (source.Kind() == Backend::Sqlite)
        return std::make_unique<TSqliteHolder>(
            static_cast<SqliteDatabase&>(source.Database()).File());
    return std::make_unique<TPostgresHolder>(source.Database());
}

// The primary database section naming dataSource of source, with a query
// timeout in seconds.
inline std::string PrimaryDatabaseText(TestDataSource& source, const std::string& dataSource,
                                       const std::string& queryTimeout) {
    return SectionText("Primary Database Settings",
                       {{"ODBC Data Source", dataSource},
                        {"ODBC Username", source.Database().UserName()},
                        {"ODBC Password", EncodePassword(source.Database().Password())},
                        {"Query Timeout", queryTimeout}});
}
