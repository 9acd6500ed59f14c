/*
 * Builds a test data source: a new SQLite file in the object's folder or the shared PostgreSQL
 * server reset, written into the object's own odbc.ini under a given or numbered name.
 */
#include "tests/dbfixture/DbFixture.h"

namespace {

// One counter for the whole program, so numbered names never repeat within a run.
std::string NextDsnName() {
    static int count = 0;
    return "NVTEST" + std::to_string(++count);
}

} // namespace

TestDataSource::TestDataSource(Backend backend, std::string dsnName)
    : backend_(backend), dsnName_(dsnName.empty() ? NextDsnName() : std::move(dsnName)),
      config_(folder_.Path()) {
    if (backend_ == Backend::Sqlite) {
        sqlite_ = std::make_unique<SqliteDatabase>(folder_.File("nerovale.db"));
        database_ = sqlite_.get();
    } else {
        PostgresServer& server = SharedPostgresServer();
        server.Reset();
        database_ = &server;
    }
    config_.AddDsn(database_->Dsn(dsnName_));
}

std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "SQLite" : "PostgreSQL";
}
