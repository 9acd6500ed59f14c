// SHEF exports as daily operation meets them: a reading stamped at the
// second the export runs, fractions of a second, a database text with a
// line break. Every reading is written once, and no line is forged.

#include "tests/shef/ShefRunSupport.h"

#include "support/CalendarDateTime.h"
#include "support/Format.h"

#include <chrono>
#include <thread>
#include <utility>

namespace {

std::string TagOf(TimeValue t) {
    return CalendarDateTimeText(TimeValueToDateTime(t));
}

void WaitForNextSecond() {
    const TimeValue now = CurrentTime();
    while (CurrentTime() == now)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

size_t Occurrences(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

// The group at index 0 of an engine of its own, exported again and again as
// a program that keeps running does.
class TShefRuns {
  public:
    TShefRuns(TShefDatabase& database, const TIniRecord& record, const TShefRec& options,
              const TSiteList& sites, const std::string& folder)
        : database_(database), shef_(engine_) {
        database.Prepare(engine_, record, options, sites, folder);
    }

    // The status line of a failure, or empty.
    std::string Run() {
        const TExportResult result = shef_.RunShefExport(0, database_.Databases());
        return result.Failure ? result.Failure->StatusLine("G") : std::string();
    }
    std::string Start() const { return engine_.GroupStore().GetGroup(0).Start; }

  private:
    TShefDatabase& database_;
    TExpdata engine_;
    TShefExport shef_;
};

class ShefDailyOperation : public DatabaseTest {};

// A reading stamped at the second the export runs (Stop NOW, the stop
// included) moves the start to it in .A messages; an .E message, whose last
// slot lies before the stop, leaves it to the next. Either way the next
// export writes none of the readings again.
TEST_P(ShefDailyOperation, AReadingAtTheExportsOwnSecondIsWrittenOnce) {
    for (const auto& [format, lastBeforeNow] : {std::pair{".A", 0}, {".E", 1}}) {
        SCOPED_TRACE(format);
        TShefDatabase database(GetParam(), "");
        const TempFolder folder;
        TIniRecord record = ShefGroup("", "NOW", 1);
        record.AppendFile = true;
        record.AlignData = true;
        // The first export must run within the second its newest reading is
        // stamped with; a slow machine gets another try.
        std::string first;
        for (int attempt = 0; attempt < 5; ++attempt) {
            WaitForNextSecond();
            const TimeValue now = CurrentTime();
            record.Start = FormatText("%j", {now - 5});
            database.Primary().Execute("DELETE FROM NV_DATA1; " +
                                       DataRows("('Abcd', 'Stage', '" + TagOf(now - 2) +
                                                "', 1.11), ('Abcd', 'Stage', '" + TagOf(now - 1) +
                                                "', 2.22), ('Abcd', 'Stage', '" + TagOf(now) +
                                                "', 3.33)"));
            std::filesystem::remove(folder.File("out.shef"));
            TShefRuns runs(database, record, ShefOptions(format), {{1, "Abcd", "Stage"}},
                           folder.Path());
            ASSERT_EQ(runs.Run(), "");
            if (CurrentTime() != now)
                continue;
            first = runs.Start();
            EXPECT_EQ(first, FormatText("%j", {now - lastBeforeNow}));
            WaitForNextSecond();
            EXPECT_EQ(runs.Run(), "");
            break;
        }
        ASSERT_NE(first, "");
        const std::string text = FilesIn(folder.Path()).at("out.shef");
        for (const char* value : {"1.11", "2.22", "3.33"})
            EXPECT_EQ(Occurrences(text, value), 1u) << value << " in " << text;
    }
}

// Readings with fractions of a second: the .A line carries the whole second;
// the next export starts exactly after the last reading, so that it writes
// it no more and still writes one that comes later within that second.
TEST_P(ShefDailyOperation, FractionsOfASecondAcrossExports) {
    TShefDatabase database(GetParam(), "('Abcd', 'Stage', '2005-01-01 01:00:00.25', 1.11)");
    const TempFolder folder;
    TIniRecord record = ShefGroup("01/01/2005 00:00:00", "01/01/2005 06:00:00", 0);
    record.AppendFile = true;
    record.AlignData = true;
    TShefRuns runs(database, record, ShefOptions(".A"), {{1, "Abcd", "Stage"}}, folder.Path());

    EXPECT_EQ(runs.Run(), "");
    EXPECT_EQ(runs.Start(), "01/01/2005 01:00:00");
    EXPECT_EQ(runs.Run(), "");
    database.Primary().Execute(DataRows("('Abcd', 'Stage', '2005-01-01 01:00:00.75', 2.22)"));
    EXPECT_EQ(runs.Run(), "");

    EXPECT_EQ(FilesIn(folder.Path()).at("out.shef"),
              Lines({".A ABCD1 20050101 Z DH0100/DUE/HG 1.11",
                     ".A ABCD1 20050101 Z DH0100/DUE/HG 2.22"}));
    EXPECT_EQ(runs.Start(), "01/01/2005 01:00:00");
}

// A SHEF identifier holding a line break is written out, so that it cannot
// start a message of its own.
TEST_P(ShefDailyOperation, ALineBreakFromTheDatabaseForgesNoLine) {
    TShefDatabase database(GetParam(), "('Abcd', 'Stage', '2005-01-01 01:00:00', 1.11)");
    const std::string newline = GetParam() == Backend::Sqlite ? "char(10)" : "chr(10)";
    database.Primary().Execute("UPDATE NV_SITES SET SHEF_ID = 'A' || " + newline +
                               " || '.A EVL' WHERE STATION_ID = 'Abcd';");
    const TempFolder folder;
    const TShefOutcome outcome =
        database.Run(ShefGroup("01/01/2005 00:00:00", "01/01/2005 06:00:00", 0), ShefOptions(".A"),
                     {{1, "Abcd", "Stage"}}, folder.Path());

    EXPECT_EQ(outcome.failure, "");
    EXPECT_EQ(outcome.files.at("out.shef"),
              Lines({".A A\\N.A EVL 20050101 Z DH0100/DUE/HG  1.11"}));
}

INSTANTIATE_TEST_SUITE_P(Databases, ShefDailyOperation, AllBackends(), BackendName);

} // namespace
