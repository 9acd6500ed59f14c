#include "editor/FilterFile.h"
#include "editor/OfferedSites.h"
#include "editor/StationSensorCache.h"
#include "engine/Expdata.h"
#include "odbc/OdbcConnection.h"
#include "tests/dbfixture/DbFixture.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/testkit/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TTexts = std::vector<std::string>;

constexpr const char* SensorCatalogueSql =
    "SELECT DISTINCT NV_SITES.STATION_ID, NV_SITESENSORS.SENSORNAME, NV_SITES.REPORTING_TIME, "
    "NV_SITES.REPORTING_INTERVAL, NV_SITES.BASIN, NV_SITES.DISTRICT, NV_SITES.CITY, "
    "NV_SITES.CountRY, NV_SITES.STATE, NV_SITES.CountY, NV_SITES.PRIMARY_CHANNEL, "
    "NV_SITES.RANDOM_CHANNEL FROM NV_SITES, NV_SITESENSORS WHERE (NV_SITES.STATION_ID = "
    "NV_SITESENSORS.STE_STATION_ID) ";

TEST(BuildSiteCatalogueSql, FilterLinesBracketedAfterAndEachEndedByCrLf) {
    EXPECT_EQ(TDataQueries::BuildSiteCatalogueSql("NV_DATA1", {}), SensorCatalogueSql);
    EXPECT_EQ(
        TDataQueries::BuildSiteCatalogueSql("MY_DATA", {"NV_SITES.BASIN = 'North'", "OR 1=0"}),
        std::string(SensorCatalogueSql) + " AND (NV_SITES.BASIN = 'North'\r\nOR 1=0\r\n)");
    const std::string postProcessed =
        TDataQueries::BuildSiteCatalogueSql("NV_PPDATA1", {"NV_SITES.BASIN = 'North'"});
    EXPECT_NE(postProcessed.find(" FROM NV_SITES, (SELECT DISTINCT STATION_ID, DATA_LABEL FROM "
                                 "NV_PPDATA1) NV_PPDATA1 WHERE (NV_SITES.STATION_ID = "
                                 "NV_PPDATA1.STATION_ID)  AND (NV_SITES.BASIN = 'North'\r\n)"),
              std::string::npos)
        << postProcessed;
}

// Sites A and B with sensors and attributes, C with sensors and no
// attributes, D in basin North without sensors; post-processed data of two
// pairs and of a site that is not in NV_SITES.
class CatalogueTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        Source().Database().Execute(
            "INSERT INTO NV_SITES (STATION_ID, BASIN, DISTRICT, CITY, COUNTY, STATE, COUNTRY, "
            "PRIMARY_CHANNEL, RANDOM_CHANNEL) VALUES "
            "('A', 'North', 'D1', 'Town', 'Kern', 'CA', 'US', 5, 7), "
            "('B', 'South', NULL, NULL, NULL, NULL, NULL, 2, NULL), "
            "('C', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
            "('D', 'North', NULL, NULL, NULL, NULL, NULL, 1, 1);\n"
            "INSERT INTO NV_SITESENSORS (STE_STATION_ID, SENSORNAME) VALUES "
            "('A', 'Rain'), ('A', 'Stage'), ('B', 'Stage'), ('C', 'Level');\n"
            "INSERT INTO NV_PPDATA1 (STATION_ID, DATA_LABEL, TIME_TAG, PP_VALUE) VALUES "
            "('A', 'Stage', '2004-01-05 13:00:00', 1.0), "
            "('A', 'Stage', '2004-01-05 14:00:00', 2.0), "
            "('B', 'Flow', '2004-01-05 13:00:00', 3.0), "
            "('X', 'Stage', '2004-01-05 13:00:00', 4.0);\n");
        connection_.SetDatabaseName(Source().DsnName());
        connection_.AddLoginParam("USER NAME=" + Source().Database().UserName());
        connection_.AddLoginParam("PASSWORD=" + Source().Database().Password());
        connection_.Open();
        database_ = &connection_;
    }
    void TearDown() override {
        connection_.Close();
        DatabaseTest::TearDown();
    }

    std::string FilterFile(const std::string& content) {
        std::string file = folder_.File("filter.flt");
        WriteBytes(file, content);
        return file;
    }

    // The pairs loaded, sorted by station, or the outcome's message.
    TTexts Load(const std::string& filterFile, const std::string& table, bool noGroups = false) {
        const TLoadResult result =
            LoadOfferedSites(engine_.Queries(), database_, filterFile, table, noGroups, catalogue_);
        if (result.Outcome != TLoadOutcome::Loaded)
            return {result.Message};
        catalogue_.Sort(TSiteView::Stations);
        return PairsOf(catalogue_);
    }

    TOdbcConnection connection_;
    TOdbcConnection* database_ = nullptr;
    TExpdata engine_;
    TStationSensorCache catalogue_;
    TempFolder folder_;
};

TEST_P(CatalogueTest, SitePairsWithTheirAttributes) {
    EXPECT_EQ(Load("", "NV_DATA1", true), (TTexts{"A.Rain", "A.Stage", "B.Stage", "C.Level"}));
    const TStationSensorItem& a = catalogue_[0];
    EXPECT_EQ(a.Basin + "|" + a.District + "|" + a.City + "|" + a.County + "|" + a.State + "|" +
                  a.Country,
              "North|D1|Town|Kern|CA|US");
    EXPECT_EQ(a.PrimaryChannel, 5);
    EXPECT_EQ(a.RandomChannel, 7);
    const TStationSensorItem& b = catalogue_[2];
    EXPECT_EQ(b.PrimaryChannel, 2);
    EXPECT_EQ(b.RandomChannel, 0);
    const TStationSensorItem& c = catalogue_[3];
    EXPECT_EQ(c.Basin + c.District + c.City + c.County + c.State + c.Country, "");
    EXPECT_EQ(c.PrimaryChannel, 0);
    EXPECT_EQ(c.RandomChannel, 0);
}

TEST_P(CatalogueTest, AFilterFileLimitsTheSites) {
    EXPECT_EQ(Load(FilterFile("NV_SITES.BASIN = 'North'\r\n"), "NV_DATA1"),
              (TTexts{"A.Rain", "A.Stage"}));
    EXPECT_EQ(engine_.Queries().FilterLines(), (TTexts{"NV_SITES.BASIN = 'North'"}));
    EXPECT_EQ(Load(FilterFile("NV_SITES.BASIN = 'North'\nAND NV_SITESENSORS.SENSORNAME = 'Rain'"),
                   "NV_DATA1"),
              (TTexts{"A.Rain"}));
    // OR keeps to the filter: the join of sites and sensors still holds, so
    // D, which has no sensors, and foreign pairs are not offered.
    EXPECT_EQ(
        Load(FilterFile("NV_SITES.BASIN = 'North'\r\nOR NV_SITES.BASIN = 'South'\r\n"), "NV_DATA1"),
        (TTexts{"A.Rain", "A.Stage", "B.Stage"}));
    // A comment at the end of the last line does not hide the bracket.
    EXPECT_EQ(Load(FilterFile("NV_SITES.BASIN = 'South' -- the southern basin"), "NV_DATA1"),
              (TTexts{"B.Stage"}));
    // Without a filter file but with groups the lines are emptied.
    EXPECT_EQ(Load("", "NV_DATA1"), (TTexts{"A.Rain", "A.Stage", "B.Stage", "C.Level"}));
    EXPECT_TRUE(engine_.Queries().FilterLines().empty());
}

TEST_P(CatalogueTest, TheQueryLogHoldsTheCatalogueQuery) {
    Load(FilterFile("NV_SITES.BASIN = 'North'\r\nOR NV_SITES.BASIN = 'South'\r\n"), "NV_DATA1");
    EXPECT_EQ(engine_.Queries().QueryLog(),
              (TTexts{std::string(SensorCatalogueSql) + " AND (NV_SITES.BASIN = 'North'",
                      "OR NV_SITES.BASIN = 'South'", ")"}));
}

TEST_P(CatalogueTest, TheQueryLogIsEmptiedAtItsLimit) {
    std::string filter = "NV_SITES.BASIN = 'North'\r\n";
    // With the closing bracket's line, a query of 250 lines.
    for (int i = 0; i < 248; ++i)
        filter += "AND 1 = 1\r\n";
    const std::string file = FilterFile(filter);
    EXPECT_EQ(Load(file, "NV_DATA1"), (TTexts{"A.Rain", "A.Stage"}));
    EXPECT_EQ(engine_.Queries().QueryLog().size(), 250u);
    EXPECT_EQ(Load(file, "NV_DATA1"), (TTexts{"A.Rain", "A.Stage"}));
    EXPECT_EQ(engine_.Queries().QueryLog().size(), 250u);
}

TEST_P(CatalogueTest, AFilterThatIsNoConditionFailsAndKeepsTheCatalogue) {
    ASSERT_EQ(Load("", "NV_DATA1"), (TTexts{"A.Rain", "A.Stage", "B.Stage", "C.Level"}));
    const TLoadResult result =
        LoadOfferedSites(engine_.Queries(), database_, FilterFile("NO_SUCH_COLUMN = = 'x'"),
                         "NV_DATA1", false, catalogue_);
    EXPECT_EQ(result.Outcome, TLoadOutcome::QueryFailed);
    EXPECT_NE(result.Message, "");
    EXPECT_EQ(PairsOf(catalogue_), (TTexts{"A.Rain", "A.Stage", "B.Stage", "C.Level"}));
    // The engine raises it to whoever calls it directly.
    EXPECT_ANY_THROW(engine_.Queries().ReadSiteCatalogue(database_, "NV_DATA1"));
}

TEST_P(CatalogueTest, AMissingFilterFileGivesItsMessageAndKeepsTheCatalogue) {
    ASSERT_EQ(Load(FilterFile("NV_SITES.BASIN = 'South'"), "NV_DATA1"), (TTexts{"B.Stage"}));
    const size_t logged = engine_.Queries().QueryLog().size();
    EXPECT_EQ(Load(folder_.File("missing.flt"), "NV_DATA1"), (TTexts{InvalidFilterFileText}));
    EXPECT_EQ(PairsOf(catalogue_), (TTexts{"B.Stage"}));
    EXPECT_TRUE(engine_.Queries().FilterLines().empty());
    EXPECT_EQ(engine_.Queries().QueryLog().size(), logged);
}

TEST_P(CatalogueTest, PostProcessedPairsWithTheirSites) {
    EXPECT_EQ(Load("", "NV_PPDATA1"), (TTexts{"A.Stage", "B.Flow"}));
    EXPECT_EQ(catalogue_[0].Basin, "North");
    EXPECT_EQ(catalogue_[0].PrimaryChannel, 5);
    EXPECT_EQ(catalogue_[1].Basin, "South");
    EXPECT_EQ(Load(FilterFile("NV_SITES.BASIN = 'North'"), "NV_PPDATA1"), (TTexts{"A.Stage"}));
    EXPECT_EQ(Load(FilterFile("NV_PPDATA1.DATA_LABEL = 'Flow'"), "NV_PPDATA1"), (TTexts{"B.Flow"}));
    // Without groups and without a filter file the sensor catalogue is offered.
    EXPECT_EQ(Load("", "NV_PPDATA1", true), (TTexts{"A.Rain", "A.Stage", "B.Stage", "C.Level"}));
}

INSTANTIATE_TEST_SUITE_P(Databases, CatalogueTest, AllBackends(), BackendName);

// SQLite keeps a text in an integer column, so a channel that is no number
// can be read for real; it gives the sites in the order they were inserted.
class CatalogueReadingTest : public SqliteDsnTest {};

TEST_F(CatalogueReadingTest, AValueThatDoesNotReadEndsTheReadingAndKeepsTheRowsBefore) {
    Source().Database().Execute("INSERT INTO NV_SITES (STATION_ID, BASIN, PRIMARY_CHANNEL) VALUES "
                                "('A', 'North', 1), ('B', 'North', 'two'), ('C', 'North', 3);\n"
                                "INSERT INTO NV_SITESENSORS (STE_STATION_ID, SENSORNAME) VALUES "
                                "('A', 'Rain'), ('A', 'Stage'), ('B', 'Rain'), ('C', 'Rain');\n");
    TOdbcConnection connection;
    connection.SetDatabaseName(Source().DsnName());
    connection.Open();
    TExpdata engine;
    engine.Queries().SetFilterLines({"1 = 1"});
    const std::vector<TSiteSensorRow> rows =
        engine.Queries().ReadSiteCatalogue(&connection, "NV_DATA1");
    TTexts pairs;
    for (const TSiteSensorRow& row : rows)
        pairs.push_back(row.StationID + "." + row.SensorName);
    EXPECT_EQ(pairs, (TTexts{"A.Rain", "A.Stage"}));
    connection.Close();
}

} // namespace
