#pragma once

#include "tests/dbfixture/OdbcConfig.h"
#include "tests/testkit/TempFolder.h"

#include <memory>
#include <string>

// A database with the reference schema that a test reaches through ODBC, and
// fills and inspects through the database's own command-line client, which
// may write (the ODBC layer may not).
class TestDatabase {
  public:
    virtual ~TestDatabase() = default;

    // A data source entry named name that reaches this database.
    virtual DsnEntry Dsn(const std::string& name) const = 0;
    virtual std::string UserName() const = 0;
    virtual std::string Password() const = 0;
    // Runs SQL statements; throws with the client's messages when one fails.
    virtual void Execute(const std::string& sql) = 0;
    // The client's output of one query, a row per line and "|" between columns.
    virtual std::string QueryText(const std::string& sql) = 0;
};

// A SQLite file with the reference schema, through the SQLite3 ODBC driver.
class SqliteDatabase : public TestDatabase {
  public:
    explicit SqliteDatabase(std::string file);

    const std::string& File() const { return file_; }
    DsnEntry Dsn(const std::string& name) const override;
    std::string UserName() const override { return {}; }
    std::string Password() const override { return {}; }
    void Execute(const std::string& sql) override;
    std::string QueryText(const std::string& sql) override;

  private:
    std::string file_;
};

// A private PostgreSQL cluster in a temporary folder, listening on 127.0.0.1
// on a free port, run as the postgres account when the tests run as root, and
// its database "nerovale" with the reference schema. Stopped on destruction.
// Throws, with the server's log, when it cannot be started.
class PostgresServer : public TestDatabase {
  public:
    PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;
    ~PostgresServer() override;

    // Empties the four tables.
    void Reset();

    DsnEntry Dsn(const std::string& name) const override;
    std::string UserName() const override;
    std::string Password() const override;
    void Execute(const std::string& sql) override;
    std::string QueryText(const std::string& sql) override;

  private:
    bool TryStart(std::string& log);
    void StopServer();
    std::vector<std::string> Psql(const std::string& database) const;

    TempFolder folder_;
    int port_ = 0;
    int pid_ = -1;
};

// The one server of a test program, started on first use and stopped when the
// program ends. A server that failed to start fails every later call at once.
PostgresServer& SharedPostgresServer();

// A free TCP port on 127.0.0.1 at the moment of the call.
int FreeLocalPort();
