#include "tests/odbc/OdbcTestSupport.h"

#include "odbc/DataSourceFiles.h"
#include "odbc/DatabaseError.h"
#include "tests/dbfixture/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using TVariables = std::map<std::string, std::optional<std::string>>;

// Sets environment variables for its life, and puts the old values back.
class TEnvironment {
  public:
    explicit TEnvironment(const TVariables& values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
            Put(name, value);
        }
    }
    TEnvironment(const TEnvironment&) = delete;
    TEnvironment& operator=(const TEnvironment&) = delete;
    ~TEnvironment() {
        for (const auto& [name, value] : saved_)
            Put(name, value);
    }

  private:
    static void Put(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

// What "odbcinst -j" names after the heading, dots and ": " of a line.
std::string OdbcinstLine(const std::string& listing, const std::string& heading) {
    const size_t start = listing.find(heading);
    if (start == std::string::npos)
        return {};
    const size_t value = listing.find(": ", start) + 2;
    return listing.substr(value, listing.find('\n', value) - value);
}

struct FilesCase {
    const char* what;
    TVariables environment;
};

// The files are the driver manager's own: each case against what its tool
// says under the same environment.
TEST(DataSourceFiles, AreTheFilesOdbcinstNames) {
    const FilesCase cases[] = {
        {"defaults", {{"ODBCINI", std::nullopt}, {"ODBCSYSINI", std::nullopt}}},
        {"both named", {{"ODBCINI", "/srv/odbc/user.ini"}, {"ODBCSYSINI", "/srv/odbc"}}},
        {"an empty ODBCINI is no name", {{"ODBCINI", ""}, {"ODBCSYSINI", std::nullopt}}},
        {"HOME is not where the user's file is",
         {{"ODBCINI", std::nullopt}, {"ODBCSYSINI", std::nullopt}, {"HOME", "/nowhere"}}},
        {"another drivers file",
         {{"ODBCINI", std::nullopt}, {"ODBCSYSINI", std::nullopt}, {"ODBCINSTINI", "drivers.ini"}}},
    };
    for (const FilesCase& c : cases) {
        const TEnvironment environment(c.environment);
        const std::string listing = RunChecked({"odbcinst", "-j"});
        const TDataSourceFiles files = DataSourceFiles();
        EXPECT_EQ(files.DataSources,
                  (std::vector<std::string>{OdbcinstLine(listing, "USER DATA SOURCES"),
                                            OdbcinstLine(listing, "SYSTEM DATA SOURCES")}))
            << c.what << "\n"
            << listing;
        EXPECT_EQ(files.Drivers, OdbcinstLine(listing, "DRIVERS")) << c.what << "\n" << listing;
    }
}

// With both variables set "odbcinst -j" prints the folder alone, but the
// driver manager reads the drivers from the file named in it.
TEST(DataSourceFiles, TheDriversFileNamedInTheSystemFolder) {
    const TEnvironment files(
        TVariables{{"ODBCSYSINI", "/srv/odbc"}, {"ODBCINSTINI", "drivers.ini"}});
    EXPECT_EQ(DataSourceFiles().Drivers, "/srv/odbc/drivers.ini");
}

TEST(DataSourceFiles, OdbcSearchLimitsTheSearchToOneFile) {
    const TEnvironment files(TVariables{{"ODBCINI", "/srv/user.ini"}, {"ODBCSYSINI", "/srv"}});
    {
        const TEnvironment search(TVariables{{"ODBCSEARCH", "ODBC_USER_DSN"}});
        EXPECT_EQ(DataSourceFiles().DataSources, std::vector<std::string>{"/srv/user.ini"});
    }
    {
        const TEnvironment search(TVariables{{"ODBCSEARCH", "ODBC_SYSTEM_DSN"}});
        EXPECT_EQ(DataSourceFiles().DataSources, std::vector<std::string>{"/srv/odbc.ini"});
    }
}

// A data source the driver manager does not find (SQLSTATE IM002) is
// reported with the files it searched, or with the drivers file when its
// entry names no driver defined there.
TEST(DataSourceFiles, AConnectionToAnUnknownDataSourceNamesTheFilesSearched) {
    TestDataSource source(Backend::Sqlite);
    source.Config().AddDsn({"NVNODRIVER", {{"Driver", "No Such Driver"}, {"Database", "x.db"}}});
    // The driver manager makes the system's file when it first looks into it.
    const std::string system = std::string(std::getenv("ODBCSYSINI")) + "/odbc.ini";
    if (!std::filesystem::exists(system))
        WriteFileText(system, "");
    const std::string drivers = std::string(std::getenv("ODBCSYSINI")) + "/odbcinst.ini";
    const std::pair<std::string, std::string> cases[] = {
        {"NVNOSUCH", "no data source \"NVNOSUCH\" in the odbc.ini files searched: " +
                         source.Config().IniFile() + ", " + system},
        {"NVNODRIVER",
         "the data source \"NVNODRIVER\" names no driver that " + drivers + " defines"},
    };
    for (const auto& [name, explanation] : cases) {
        TOdbcConnection connection;
        try {
            ConnectTo(connection, source, name);
            ADD_FAILURE() << name << " connected";
        } catch (const TDatabaseError& error) {
            EXPECT_EQ(error.SqlState(), "IM002") << name;
            EXPECT_EQ(ConnectFailureText(error, name),
                      std::string(error.what()) + "; " + explanation);
        }
        EXPECT_EQ(DataSourceNotFoundText(name), explanation);
    }
    // A file that is not there is marked so.
    const TEnvironment missing(TVariables{{"ODBCINI", source.Folder().File("none/odbc.ini")}});
    EXPECT_EQ(DataSourceNotFoundText("NVTEST"),
              "no data source \"NVTEST\" in the odbc.ini files searched: " +
                  source.Folder().File("none/odbc.ini") + " (No such file or directory), " +
                  system);
}

// Other failures keep the driver's text alone.
TEST(DataSourceFiles, OtherFailuresKeepTheirTextAlone) {
    EXPECT_EQ(ConnectFailureText(TDatabaseError("refused", "08001"), "NVTEST"), "refused");
    EXPECT_EQ(ConnectFailureText(std::runtime_error("no name"), "NVTEST"), "no name");
}

} // namespace
