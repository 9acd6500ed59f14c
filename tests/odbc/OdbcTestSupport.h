#pragma once

#include "odbc/OdbcConnection.h"
#include "tests/dbfixture/DbFixture.h"

#include <optional>
#include <string>
#include <vector>

// Opens connection on the test data source the way the application does:
// alias, user name and password login parameters.
inline void ConnectTo(TOdbcConnection& connection, TestDataSource& source,
                      const std::string& dsn = {}) {
    const std::string password = source.Database().Password();
    connection.SetDatabaseName(dsn.empty() ? source.DsnName() : dsn);
    connection.ClearLoginParams();
    connection.AddLoginParam("USER NAME=" + source.Database().UserName());
    connection.AddLoginParam("PASSWORD=" + password);
    connection.Open();
}

// A test data source filled with primarySql and connected the way the
// application connects, and optionally a secondary database: a new SQLite
// database named in the same odbc.ini.
class TPrimaryAndSecondary {
  public:
    TPrimaryAndSecondary(Backend backend, const std::string& primarySql) : source_(backend) {
        source_.Database().Execute(primarySql);
        ConnectTo(primary_, source_);
    }

    // sql runs on the secondary database after it got the reference schema.
    void AddSecondary(const std::string& sql) {
        static int count = 0;
        const std::string dsn = "NVSECOND" + std::to_string(++count);
        secondaryDatabase_.emplace(secondaryFolder_.File("secondary.db"));
        if (!sql.empty())
            secondaryDatabase_->Execute(sql);
        source_.Config().AddDsn(secondaryDatabase_->Dsn(dsn));
        secondary_.SetDatabaseName(dsn);
        secondary_.Open();
    }

    TestDatabase& Primary() { return source_.Database(); }
    SqliteDatabase& Secondary() { return *secondaryDatabase_; }
    TOdbcConnection* PrimaryConnection() { return &primary_; }
    // Open only once added.
    TOdbcConnection* SecondaryConnection() { return &secondary_; }
    bool SecondaryConnected() const { return secondary_.Connected(); }

  private:
    TestDataSource source_;
    TOdbcConnection primary_;
    TempFolder secondaryFolder_;
    std::optional<SqliteDatabase> secondaryDatabase_;
    TOdbcConnection secondary_;
};

struct DataRow {
    std::string site;
    std::string sensor;
    std::string time;
    std::optional<double> value;
    // Applied to HIGH_FLAG; the other flags stay NULL.
    std::optional<std::string> flag;
};

inline std::string SqlValue(const std::optional<std::string>& text) {
    return text ? "'" + *text + "'" : "NULL";
}

// One INSERT of all rows into NV_DATA1.
inline std::string InsertDataSql(const std::vector<DataRow>& rows) {
    std::string sql =
        "INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE, HIGH_FLAG) VALUES\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        const DataRow& r = rows[i];
        sql += (i == 0 ? "(" : ",\n(") + SqlValue(r.site) + ", " + SqlValue(r.sensor) + ", " +
               SqlValue(r.time) + ", " + (r.value ? std::to_string(*r.value) : "NULL") + ", " +
               SqlValue(r.flag) + ")";
    }
    return sql + ";\n";
}
