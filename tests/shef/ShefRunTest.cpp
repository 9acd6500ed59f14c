// The SHEF run's start times, messages, failures and secondary database.

#include "tests/shef/ShefRunSupport.h"

namespace {

const TSiteRec AbcdStage{1, "Abcd", "Stage"};
const TSiteRec AbcdRain{1, "Abcd", "Rain"};
const TSiteRec PineStage{2, "Pine", "Stage"};

class ShefRunSqlite : public ::testing::Test {};

// Abcd's data ends at 23:00 on 31 December, Pine's at 01:00 on 1 January.
const char* const AbcdFirstRows = "('Abcd', 'Stage', '2004-12-31 23:00:00', 1.5),\n"
                                  "('Pine', 'Stage', '2005-01-01 01:00:00', 2.5)";

std::vector<TShefCase> StartCases() {
    return {
        // Hourly slots 23:00 to 01:00, before the stop at 01:30.
        {"TwoSitesE",
         {AbcdStage, PineStage},
         AbcdFirstRows,
         [](TIniRecord& record, TShefRec& options) {
             options.SHEFFormat = ".E";
             record.Start = "12/31/2004 22:00:00";
             record.Stop = "01/01/2005 01:30:00";
             record.DataInterval = 3600;
         },
         {},
         {{"out.shef", Lines({".E ABCD1 041231 Z DH2300/DUE/HG/DIH1/1.50/M/M",
                              ".E PINE 041231 PST DH2300/DUE/STAGE/DIH1/M/M/2.5"})}},
         "01/01/2005 01:00:00"},
        {"TwoSitesA",
         {AbcdStage, PineStage},
         AbcdFirstRows,
         [](TIniRecord& record, TShefRec&) {
             record.Start = "12/31/2004 22:00:00";
             record.Stop = "01/01/2005 06:00:00";
         },
         {},
         {{"out.shef", Lines({".A ABCD1 20041231 Z DH2300/DUE/HG  1.50",
                              ".A PINE 20050101 PST DH0100/DUE/Stage  2.5"})}},
         "01/01/2005 01:00:00"},
        // The later end comes first: the start still moves to it.
        {"TwoSitesALaterFirst",
         {AbcdStage, PineStage},
         "('Abcd', 'Stage', '2005-01-01 01:00:00', 1.5),\n"
         "('Pine', 'Stage', '2004-12-31 23:00:00', 2.5)",
         [](TIniRecord& record, TShefRec&) {
             record.Start = "12/31/2004 22:00:00";
             record.Stop = "01/01/2005 06:00:00";
         },
         {},
         {{"out.shef", Lines({".A ABCD1 20050101 Z DH0100/DUE/HG  1.50",
                              ".A PINE 20041231 PST DH2300/DUE/Stage  2.5"})}},
         "01/01/2005 01:00:00"},
        {"DataEndingAtTheStop",
         {AbcdStage},
         "('Abcd', 'Stage', '2004-12-31 23:00:00', 1.1),\n"
         "('Abcd', 'Stage', '2005-01-01 00:00:00', 1.2)",
         [](TIniRecord& record, TShefRec&) {
             record.Start = "12/31/2004 22:00:00";
             record.Stop = "01/01/2005 00:00:00";
         },
         {},
         {{"out.shef", Lines({".A ABCD1 20041231 Z DH2300/DUE/HG  1.10",
                              ".A ABCD1 20050101 Z DH0000/DUE/HG  1.20"})}},
         // Kept at the start, the next export would write both again.
         "01/01/2005 00:00:00"},
        {"SkipTimeUpdate",
         {AbcdStage},
         "('Abcd', 'Stage', '2004-12-31 23:00:00', 1.1),\n"
         "('Abcd', 'Stage', '2005-01-01 00:00:00', 1.2)",
         [](TIniRecord& record, TShefRec&) {
             record.Start = "12/31/2004 22:00:00";
             record.Stop = "01/01/2005 06:00:00";
             record.SkipTimeUpdate = true;
         },
         {},
         {{"out.shef", Lines({".A ABCD1 20041231 Z DH2300/DUE/HG  1.10",
                              ".A ABCD1 20050101 Z DH0000/DUE/HG  1.20"})}},
         "12/31/2004 22:00:00"},
    };
}

class ShefStartTime : public ::testing::TestWithParam<TShefCaseParam> {};

TEST_P(ShefStartTime, MovesToTheLatestData) {
    ExpectCase(std::get<0>(GetParam()), std::get<1>(GetParam()), ".A");
}

INSTANTIATE_TEST_SUITE_P(Groups, ShefStartTime,
                         ::testing::Combine(AllBackends(), ::testing::ValuesIn(StartCases())),
                         ShefCaseName);

TEST_F(ShefRunSqlite, EGroupWithoutDataIntervalIsRefusedBeforeAnyQuery) {
    for (const auto& [format, interval] :
         {std::pair{".E", 0}, std::pair{".e", 0}, std::pair{".E", -900}}) {
        SCOPED_TRACE(std::string(format) + " " + std::to_string(interval));
        TShefDatabase database(Backend::Sqlite, "('Abcd', 'Stage', '2004-12-31 13:00:00', 1.5)");
        const TIniRecord record = ShefGroup("12/31/2004 12:00:00", "12/31/2004 14:00:00", interval);
        const TempFolder folder;
        const TShefOutcome outcome =
            database.Run(record, ShefOptions(format), {AbcdStage}, folder.Path());
        EXPECT_FALSE(outcome.result);
        EXPECT_EQ(outcome.messages,
                  std::vector<std::string>{
                      "Error 1309: Unable to export because data interval is not specified"});
        EXPECT_TRUE(outcome.queryLog.empty());
        EXPECT_TRUE(outcome.files.empty());
        EXPECT_EQ(outcome.outputName, folder.Path() + "/out.shef");
        EXPECT_FALSE(outcome.fileOpened);
        EXPECT_FALSE(outcome.dataExported);
        EXPECT_EQ(outcome.start, "12/31/2004 12:00:00");
    }
}

// A group whose data cannot all be read or written fails as a whole: nothing written,
// the start kept, and the failure line gives the driver's own reason.
struct TFailedRunCase {
    const char* name;
    const char* format;
    std::function<void(TShefDatabase&, TIniRecord&)> fault;
    std::string failure;
    // For a failure line that goes on with the driver's or the system's reason.
    std::string reason;
    std::vector<std::string> messages;
};

TEST_F(ShefRunSqlite, AnyFailureFailsTheWholeGroup) {
    const TFailedRunCase cases[] = {
        {"AQuery",
         ".A",
         [](TShefDatabase& database, TIniRecord&) {
             database.Primary().Execute("DROP TABLE NV_DATA1;");
         },
         "Error 1310: Database query failed for \"ABCD.STAGE\": ",
         "NV_DATA1",
         {}},
        {"EQuery",
         ".E",
         [](TShefDatabase& database, TIniRecord&) {
             database.Primary().Execute("DROP TABLE NV_DATA1;");
         },
         "Error 1310: Database query failed for \"ABCD.STAGE\": ",
         "NV_DATA1",
         {}},
        {"SecondaryQuery",
         ".A",
         [](TShefDatabase& database, TIniRecord&) {
             database.AddSecondary(std::string(ShefCatalogue) + "DROP TABLE NV_DATA1;\n");
         },
         "Error 1308: Secondary database query failed for \"ABCD.STAGE\": ",
         "NV_DATA1",
         {}},
        // The table name is pasted into the SQL text: only the two data tables get there.
        {"TableNotOfTheTwo",
         ".A",
         [](TShefDatabase&, TIniRecord& record) {
             record.DataTable = "NV_DATA1 WHERE 1=0; DROP TABLE NV_SITES";
         },
         "Error 1302: PollGroup G: Data export failed: DataTable \"NV_DATA1 WHERE 1=0; DROP "
         "TABLE NV_SITES\" is neither NV_DATA1 nor NV_PPDATA1",
         "",
         {}},
        {"OutputNotOpened",
         ".A",
         [](TShefDatabase&, TIniRecord& record) { record.OutputFile = "missing/out.shef"; },
         "Error 1303: PollGroup G: Unable to open Output File: ",
         "/missing/out.shef: No such file or directory",
         {}},
    };
    // A site's totals come once its records are written: a run that fails
    // before posts none.
    for (const TFailedRunCase& c : cases) {
        SCOPED_TRACE(c.name);
        TShefDatabase database(Backend::Sqlite, "('Abcd', 'Stage', '2004-12-31 10:00:00', 1.5)");
        TIniRecord record = ShefGroup("12/31/2004 09:00:00", "12/31/2004 11:00:00", 3600);
        c.fault(database, record);
        const TempFolder folder;
        const TShefOutcome outcome =
            database.Run(record, ShefOptions(c.format), {AbcdStage, AbcdRain}, folder.Path());
        if (c.reason.empty()) {
            EXPECT_EQ(outcome.failure, c.failure);
        } else {
            EXPECT_TRUE(outcome.failure.starts_with(c.failure)) << outcome.failure;
            EXPECT_NE(outcome.failure.find(c.reason), std::string::npos) << outcome.failure;
        }
        EXPECT_FALSE(outcome.dataExported);
        EXPECT_EQ(outcome.messages, c.messages);
        EXPECT_TRUE(outcome.files.empty());
        EXPECT_EQ(outcome.start, "12/31/2004 09:00:00");
    }
}

// Temp has no decimals of its own: the group's 2 apply. The export leaves the
// group's options as they were: a run changes no settings.
TEST_F(ShefRunSqlite, EmptyFormatIsExportedAsAWithTwoDecimals) {
    TShefDatabase database(Backend::Sqlite, "('Abcd', 'Temp', '2004-12-31 10:00:00', 12.3456)");
    const TIniRecord record = ShefGroup("12/31/2004 09:00:00", "12/31/2004 11:00:00", 0);
    const TempFolder folder;
    TShefRec options;
    options.Metric = true;
    const TShefOutcome outcome =
        database.Run(record, options, {{1, "Abcd", "Temp"}}, folder.Path());
    EXPECT_TRUE(outcome.result);
    EXPECT_TRUE(outcome.dataExported);
    EXPECT_EQ(outcome.files,
              (TFiles{{"out.shef", Lines({".A ABCD1 20041231 Z DH1000/DUS/TA  12.35"})}}));
    EXPECT_EQ(outcome.options, options);
    EXPECT_EQ(outcome.start, "12/31/2004 10:00:00");
}

TEST_F(ShefRunSqlite, MessagesOfAnERun) {
    TShefDatabase database(Backend::Sqlite, "('Abcd', 'Stage', '2004-12-31 13:00:00', 1.234),\n"
                                            "('Abcd', 'Stage', '2004-12-31 13:30:00', 1.3),\n"
                                            "('Abcd', 'Stage', '2004-12-31 14:00:00', 1.25)");
    const TIniRecord record = ShefGroup("12/31/2004 12:00:00", "12/31/2004 14:30:00", 3600);
    const TempFolder folder;
    const TShefOutcome outcome =
        database.Run(record, ShefOptions(".E"), {AbcdStage}, folder.Path(), TDetailLevel::High);
    EXPECT_EQ(outcome.messages,
              (std::vector<std::string>{
                  "Added missing data for \"Abcd.Stage\" at \"12/31/2004 13:00:00\", M",
                  "Added missing data for \"Abcd.Stage\" at \"12/31/2004 14:00:00\", M",
                  "Data for \"Abcd.Stage\" at \"12/31/2004 13:00:00\", 1.23",
                  "Data for \"Abcd.Stage\" at \"12/31/2004 13:30:00\", 1.30",
                  "Error data: 12/31/2004 13:30:00 - Abcd.Stage - 1.30.",
                  "Data for \"Abcd.Stage\" at \"12/31/2004 14:00:00\", 1.25",
                  "Data exported to \"" + folder.Path() +
                      "/out.shef\", Last data: \"12/31/2004 14:00:00\""}));
    EXPECT_EQ(outcome.files,
              (TFiles{{"out.shef", Lines({".E ABCD1 041231 Z DH1300/DUE/HG/DIH1/1.23/1.25"})}}));
}

// A reading at the stop has no slot: the .E message ends before it, and the
// reading belongs to the next window.
TEST_F(ShefRunSqlite, EReadingAtTheStopIsNotInTheMessage) {
    TShefDatabase database(Backend::Sqlite, "('Abcd', 'Stage', '2004-12-31 13:00:00', 1.234),\n"
                                            "('Abcd', 'Stage', '2004-12-31 14:00:00', 1.25)");
    const TIniRecord record = ShefGroup("12/31/2004 12:00:00", "12/31/2004 14:00:00", 3600);
    const TempFolder folder;
    const TShefOutcome outcome =
        database.Run(record, ShefOptions(".E"), {AbcdStage}, folder.Path());
    EXPECT_EQ(outcome.messages[0], "Error data: 12/31/2004 14:00:00 - Abcd.Stage - 1.25.");
    EXPECT_EQ(outcome.files,
              (TFiles{{"out.shef", Lines({".E ABCD1 041231 Z DH1300/DUE/HG/DIH1/1.23"})}}));
}

// Two runs one after the other, each from the start the one before left:
// every reading is written once. With a data offset the second run's slots
// lie on the grid (12:15, 13:15, 14:15), and a reading at the first run's
// stop goes into the second.
TEST_F(ShefRunSqlite, WindowAfterWindowWritesEachReadingOnce) {
    TShefDatabase database(Backend::Sqlite, "('Abcd', 'Stage', '2004-12-31 10:15:00', 1.1),\n"
                                            "('Abcd', 'Stage', '2004-12-31 11:15:00', 1.2),\n"
                                            "('Abcd', 'Stage', '2004-12-31 12:15:00', 1.3),\n"
                                            "('Abcd', 'Stage', '2004-12-31 13:15:00', 1.4),\n"
                                            "('Abcd', 'Stage', '2004-12-31 14:15:00', 1.5)");
    TIniRecord record = ShefGroup("12/31/2004 09:15:00", "12/31/2004 12:15:00", 3600);
    record.DataOffset = 900;
    record.AlignData = true;
    record.AddMissingRecords = true;
    const TempFolder first;
    const TShefOutcome one = database.Run(record, ShefOptions(".A"), {AbcdStage}, first.Path());
    EXPECT_EQ(one.files, (TFiles{{"out.shef", Lines({".A ABCD1 20041231 Z DH1015/DUE/HG 1.10",
                                                     ".A ABCD1 20041231 Z DH1115/DUE/HG 1.20"})}}));
    EXPECT_EQ(one.start, "12/31/2004 11:15:00");

    record.Start = one.start;
    record.Stop = "12/31/2004 15:00:00";
    const TempFolder second;
    const TShefOutcome two = database.Run(record, ShefOptions(".A"), {AbcdStage}, second.Path());
    EXPECT_EQ(two.files, (TFiles{{"out.shef", Lines({".A ABCD1 20041231 Z DH1215/DUE/HG 1.30",
                                                     ".A ABCD1 20041231 Z DH1315/DUE/HG 1.40",
                                                     ".A ABCD1 20041231 Z DH1415/DUE/HG 1.50"})}}));
    EXPECT_EQ(two.start, "12/31/2004 14:15:00");
}

TEST_F(ShefRunSqlite, MessagesOfAnARun) {
    TShefDatabase database(Backend::Sqlite, "('Abcd', 'Stage', '2004-12-31 10:00:00', 1.23),\n"
                                            "('Abcd', 'Stage', '2004-12-31 10:05:00', 1.24),\n"
                                            "('Abcd', 'Rain', '2004-12-31 10:05:00', 0.5)");
    TIniRecord record = ShefGroup("12/31/2004 09:00:00", "12/31/2004 11:00:00", 0);
    record.AlignData = true;
    const TempFolder folder;
    const TShefOutcome outcome = database.Run(record, ShefOptions(".A"), {AbcdStage, AbcdRain},
                                              folder.Path(), TDetailLevel::High);
    // The sensors' rows are read side by side as the records are written.
    EXPECT_EQ(outcome.messages,
              (std::vector<std::string>{"Data for \"Abcd.Stage\" at \"12/31/2004 10:00:00\", 1.23",
                                        "Data for \"Abcd.Rain\" at \"12/31/2004 10:05:00\", 0.50",
                                        "Data for \"Abcd.Stage\" at \"12/31/2004 10:05:00\", 1.24",
                                        "Total records retrieved for \"Abcd.Stage\" - 2",
                                        "Total records retrieved for \"Abcd.Rain\" - 1",
                                        "Data exported to \"" + folder.Path() +
                                            "/out.shef\", Last data: \"12/31/2004 10:05:00\""}));
}

// Both databases have the slots 10:00 and 11:00: the smaller value of the
// two stays, and the secondary value stands in for a missing primary one.
TEST_F(ShefRunSqlite, SecondaryDatabaseRepairsAnASeries) {
    TShefDatabase database(Backend::Sqlite, "('Abcd', 'Stage', '2004-12-31 10:00:00', 1.23)");
    database.AddSecondary(ShefCatalogue +
                          DataRows("('Abcd', 'Stage', '2004-12-31 10:00:00', 1.2),\n"
                                   "('Abcd', 'Stage', '2004-12-31 11:00:00', 1.3)"));
    TIniRecord record = ShefGroup("12/31/2004 09:00:00", "12/31/2004 12:00:00", 3600);
    record.AlignData = true;
    record.AddMissingRecords = true;
    record.MissingData = "M";
    const TempFolder folder;
    const TShefOutcome outcome =
        database.Run(record, ShefOptions(".A"), {AbcdStage}, folder.Path());
    EXPECT_TRUE(outcome.result);
    EXPECT_EQ(outcome.files,
              (TFiles{{"out.shef", Lines({".A ABCD1 20041231 Z DH1000/DUE/HG 1.20",
                                          ".A ABCD1 20041231 Z DH1100/DUE/HG 1.30"})}}));
}

// A site without readings writes nothing and says so, in both forms (an .E
// series has none when no slot lies in the window); an .E group whose
// interval is below 0 reads its rows and writes no message.
TEST_F(ShefRunSqlite, RunsWithoutAMessageToWriteWriteNothing) {
    const std::string rows = "('Abcd', 'Stage', '2004-12-31 13:00:00', 1.5),\n"
                             "('Abcd', 'Stage', '2004-12-31 14:00:00', 1.6)";
    TShefDatabase database(Backend::Sqlite, rows);
    struct TCase {
        const char* format;
        int32_t interval;
        const char* stop;
        TSiteRec entry;
        std::vector<std::string> messages;
    };
    const std::string noData = "No data since last export: \"12/31/2004 12:00:00\"";
    const TCase cases[] = {
        {".A",
         3600,
         "12/31/2004 14:00:00",
         {1, "Pine", "Stage"},
         {"Total records retrieved for \"Pine.Stage\" - 0", noData}},
        {".E", 3600, "12/31/2004 12:30:00", AbcdStage, {noData}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.interval));
        const TempFolder folder;
        const TShefOutcome outcome =
            database.Run(ShefGroup("12/31/2004 12:00:00", c.stop, c.interval),
                         ShefOptions(c.format), {c.entry}, folder.Path());
        EXPECT_TRUE(outcome.result);
        EXPECT_FALSE(outcome.dataExported);
        EXPECT_EQ(outcome.messages, c.messages);
        EXPECT_TRUE(outcome.files.empty());
    }
}

// How many bytes the files of a folder hold when a message starting with
// the marker is posted, at High detail.
class TBytesWhenPosted : public TStatusSink {
  public:
    TBytesWhenPosted(std::string folder, std::string marker)
        : folder_(std::move(folder)), marker_(std::move(marker)) {}
    TDetailLevel DetailLevel() const override { return TDetailLevel::High; }
    void PostStatus(const std::string& text) override {
        if (!text.starts_with(marker_))
            return;
        Bytes = 0;
        for (const auto& file : std::filesystem::directory_iterator(folder_))
            Bytes += static_cast<int64_t>(file.file_size());
    }

    int64_t Bytes = -1;

  private:
    const std::string folder_;
    const std::string marker_;
};

// A sensor's rows are taken as its lines are written, not all before the
// first: when its last row is taken, most of its lines are in the file.
TEST_F(ShefRunSqlite, LinesAreWrittenAsTheRowsAreRead) {
    constexpr int Rows = 20000;
    TShefDatabase database(Backend::Sqlite, "");
    database.Primary().Execute(
        "WITH RECURSIVE k(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j < " +
        std::to_string(Rows - 1) +
        ")\nINSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE)\n"
        "SELECT 'Abcd', 'Stage', datetime('2004-12-31 00:00:00', '+' || j || ' minutes'), 1.5 "
        "FROM k;");
    const std::string lastRow = "Data for \"Abcd.Stage\" at \"01/13/2005 21:19:00\"";
    // An .A line takes more than 35 bytes, an .E value 5.
    const std::pair<const char*, int64_t> cases[] = {{".A", int64_t{35} * Rows},
                                                     {".E", int64_t{5} * Rows}};
    for (const auto& [format, size] : cases) {
        SCOPED_TRACE(format);
        const TempFolder folder;
        TExpdata engine;
        TBytesWhenPosted sink(folder.Path(), lastRow);
        engine.Report().SetStatusSink(&sink);
        database.Prepare(engine, ShefGroup("12/30/2004 23:59:00", "01/31/2005 00:00:00", 60),
                         ShefOptions(format), {AbcdStage}, folder.Path());
        TShefExport shef(engine);
        const TExportResult result = shef.RunShefExport(0, database.Databases());
        EXPECT_TRUE(result.DataExported);
        EXPECT_GT(sink.Bytes, size / 2);
        EXPECT_GT(std::filesystem::file_size(folder.File("out.shef")),
                  static_cast<uintmax_t>(size));
    }
}

} // namespace
