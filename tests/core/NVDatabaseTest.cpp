#include "app/core/NVDatabase.h"
#include "support/UserMessages.h"
#include "tests/dbfixture/DbFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class NVDatabaseTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        SetErrorMessageHandler([this](const std::string& text) { shown_.push_back(text); });
    }
    void TearDown() override {
        SetErrorMessageHandler(nullptr);
        DatabaseTest::TearDown();
    }
    void SetCredentials(TNVDatabase& database) {
        database.Alias = Source().DsnName();
        database.UserName = Source().Database().UserName();
        database.Password = Source().Database().Password();
    }
    std::vector<std::string> shown_;
};

TEST_P(NVDatabaseTest, ConnectsAndDisconnects) {
    TNVDatabase database;
    SetCredentials(database);
    EXPECT_FALSE(database.IsConnected());
    ASSERT_TRUE(database.Connect());
    EXPECT_TRUE(database.IsConnected());
    EXPECT_TRUE(database.Connect());
    EXPECT_TRUE(database.Disconnect());
    EXPECT_FALSE(database.IsConnected());
    EXPECT_TRUE(database.Disconnect());
    EXPECT_TRUE(shown_.empty());
}

TEST_P(NVDatabaseTest, FailureShowsError1312WithTheDriverText) {
    TNVDatabase database;
    SetCredentials(database);
    database.Alias = "NO_SUCH_SOURCE";
    EXPECT_FALSE(database.Connect());
    EXPECT_FALSE(database.IsConnected());
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_TRUE(shown_[0].starts_with("Error 1312: Unable to connect to database - "));
    EXPECT_GT(shown_[0].size(), std::string("Error 1312: Unable to connect to database - ").size());
}

// The driver manager's "data source not found" says where it looked.
TEST_P(NVDatabaseTest, AnUnknownDataSourceNamesTheOdbcIniFilesSearched) {
    TNVDatabase database;
    SetCredentials(database);
    database.Alias = "NO_SUCH_SOURCE";
    EXPECT_FALSE(database.Connect());
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_TRUE(shown_[0].starts_with("Error 1312: Unable to connect to database - ")) << shown_[0];
    EXPECT_NE(shown_[0].find("Data source name not found"), std::string::npos) << shown_[0];
    EXPECT_NE(
        shown_[0].find("; no data source \"NO_SUCH_SOURCE\" in the odbc.ini files searched: " +
                       Source().Config().IniFile() + ", "),
        std::string::npos)
        << shown_[0];
}

TEST(NVDatabase, WrongPasswordOnTheServerIsRefused) {
    TestDataSource source(Backend::Postgres);
    std::vector<std::string> shown;
    SetErrorMessageHandler([&shown](const std::string& text) { shown.push_back(text); });
    TNVDatabase database;
    database.Alias = source.DsnName();
    database.UserName = source.Database().UserName();
    database.Password = "not the password";
    EXPECT_FALSE(database.Connect());
    SetErrorMessageHandler(nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].starts_with("Error 1312: Unable to connect to database - "));
}

INSTANTIATE_TEST_SUITE_P(Databases, NVDatabaseTest, AllBackends(), BackendName);

} // namespace
