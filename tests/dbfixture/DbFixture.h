#pragma once

#include "tests/dbfixture/OdbcConfig.h"
#include "tests/dbfixture/TestDatabase.h"
#include "tests/testkit/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

enum class Backend { Sqlite, Postgres };

// A database of the given kind with the reference schema and empty tables,
// named as a data source in an odbc.ini of its own that ODBCINI points at
// while the object lives. The SQLite file is new each time; the PostgreSQL
// cluster is the test program's shared one, emptied.
// The driver manager and the drivers keep what they read of a data source for
// some seconds by its name alone, whichever odbc.ini it came from: so each
// object names its data source anew ("NVTEST1", "NVTEST2", ...) unless told a
// name, and a name given should be used once per test program.
class TestDataSource {
  public:
    explicit TestDataSource(Backend backend, std::string dsnName = {});

    Backend Kind() const { return backend_; }
    const std::string& DsnName() const { return dsnName_; }
    TestDatabase& Database() { return *database_; }
    OdbcConfig& Config() { return config_; }
    const TempFolder& Folder() const { return folder_; }

  private:
    Backend backend_;
    std::string dsnName_;
    TempFolder folder_;
    OdbcConfig config_;
    std::unique_ptr<SqliteDatabase> sqlite_;
    TestDatabase* database_ = nullptr;
};

// Each test gets a fresh SQLite data source.
class SqliteDsnTest : public ::testing::Test {
  protected:
    void SetUp() override { source_.emplace(Backend::Sqlite); }
    void TearDown() override { source_.reset(); }
    TestDataSource& Source() { return *source_; }

  private:
    std::optional<TestDataSource> source_;
};

// The same test on SQLite and on PostgreSQL:
// INSTANTIATE_TEST_SUITE_P(Databases, MyTest, AllBackends(), BackendName).
class DatabaseTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override { source_.emplace(GetParam()); }
    void TearDown() override { source_.reset(); }
    TestDataSource& Source() { return *source_; }

  private:
    std::optional<TestDataSource> source_;
};

inline auto AllBackends() {
    return ::testing::Values(Backend::Sqlite, Backend::Postgres);
}
std::string BackendName(const ::testing::TestParamInfo<Backend>& info);
