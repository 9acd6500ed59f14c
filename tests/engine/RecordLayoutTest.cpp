/*
 * Checks the files that an export run writes, byte for byte, and the status it reports. Each
 * Layout case builds a TWriterRun from BaseRecord, its own sites, series, header values and unit
 * labels. It starts the ASCII options from AsciiDefaults with the header off, lets its setup
 * change the record and the options, and roots the output name in a temporary folder. After the
 * run it compares every file in the folder and the single status message. The Records cases cover
 * field layouts, headers and formats; the Files cases cover per-day files, appending and
 * replacing. The Writing tests cover the no-data, missing-folder and write-error statuses, and the
 * order of the title record.
 */
#include "engine/Expdata.h"
#include "engine/ExportRun.h"
#include "engine/GroupSettings.h"

#include "support/UserMessages.h"
#include "tests/engine/WriterTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Two site-sensors of site A: Stage gives the first value field, Rain the second.
const TSiteList StageAndRain = {{1, "A", "Stage"}, {2, "A", "Rain"}};
// One site-sensor, for cases that need a single value field.
const TSiteList StageOnly = {{1, "A", "Stage"}};

// Both sensors at 13:00, only the second at 13:05: the merge form gives a
// second record whose first field is empty.
const TSeriesSpec TwoSensors = {TTimedValues{{Jan5(13), "1.0"}},
                                TTimedValues{{Jan5(13), "2.0"}, {Jan5(13, 5), "2.1"}}};
// A single Stage reading at 13:00 on January 5, giving one record.
const TSeriesSpec OneValue = {TTimedValues{{Jan5(13), "1.0"}}};

// One end-to-end case: how the group is set up, what it reads, and which files should exist
// afterwards.
struct TLayoutCase {
    const char* name;
    // Runs after the options have their defaults, so it can override any of them, the header
    // switch included.
    std::function<void(TIniRecord&, TASCIIRec&)> setup;
    TSiteList sites;
    TSeriesSpec series;
    // Values for the header line or title record, and in sequential cases the label of each
    // site-sensor.
    std::vector<std::string> headerValues;
    // Units for the Unit line of the MIKE11 cases.
    std::vector<std::string> unitLabels;
    // Files written into the folder before the run, keyed by name relative to the folder.
    TFiles existing;
    // Every file the folder must hold afterwards, so a stray extra file fails the case too.
    TFiles expected;
};

// Lets gtest show a case by its name instead of dumping its fields.
void PrintTo(const TLayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class Layout : public ::testing::TestWithParam<TLayoutCase> {};

// Each case gets its own folder, engine and sink, so no state passes from one case to the next.
TEST_P(Layout, WritesTheWholeFile) {
    const TLayoutCase& c = GetParam();
    TempFolder folder;
    // Existing files are written before the run, so appending and replacing act on them.
    for (const auto& [name, content] : c.existing)
        WriteBytes(folder.File(name), content);
    // The options start empty here and are replaced just below.
    TWriterRun writer{BaseRecord(), TASCIIRec{}, c.sites, c.series, c.headerValues, c.unitLabels};
    writer.options = AsciiDefaults();
    // The header is off unless a case's setup turns it on.
    writer.options.OutputHeader = false;
    c.setup(writer.record, writer.options);
    // Applied after the setup, so templated names such as out_yyyymmdd.txt set by a case also land
    // in the folder.
    writer.record.OutputFile = folder.File(writer.record.OutputFile);
    TCollectingSink sink;
    TExpdata engine;
    std::optional<TExportRun> run;
    // The sink must be set before the run so its status line is captured.
    engine.Report().SetStatusSink(&sink);
    // The run sets last to the time of the last data it wrote, which the status message repeats.
    TimeValue last = 0;

    EXPECT_EQ(writer.Run(run, engine, last), TWriteStatus::Written);

    EXPECT_EQ(FilesIn(folder), c.expected);
    // After a successful run the file was opened and is closed again.
    EXPECT_TRUE(run->OpenSucceeded());
    EXPECT_FALSE(run->FileIsOpen());
    // One run gives exactly one status line, naming the output file and the last data time under
    // the group's hour convention.
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0], "Data exported to \"" + run->OutputName() + "\", Last data: \"" +
                                    J(last, writer.record.Use24Hour) + "\"");
}

// Leaves the record and options as the harness set them.
void Aligned(TIniRecord&, TASCIIRec&) {}

INSTANTIATE_TEST_SUITE_P(
    Records, Layout,
    ::testing::Values(
        TLayoutCase{"DateAndTime",
                    Aligned,
                    StageAndRain,
                    TwoSensors,
                    {},
                    {},
                    {},
                    {{"out.txt",
                      CrLfLines({"01/05/2004,13:00:00,1.0,2.0", "01/05/2004,13:05:00,,2.1"})}}},
        TLayoutCase{"DateTimeOneField",
                    [](TIniRecord&, TASCIIRec& a) { a.DateTimeOne = true; },
                    StageAndRain,
                    TwoSensors,
                    {},
                    {},
                    {},
                    {{"out.txt",
                      CrLfLines({"01/05/2004 13:00:00,1.0,2.0", "01/05/2004 13:05:00,,2.1"})}}},
        TLayoutCase{"IntervalWithMissingText",
                    [](TIniRecord& r, TASCIIRec&) {
                        // Stage has no reading at 14:00, so its field in that record takes the
                        // missing-data text "-9999".
                        r.DataInterval = 3600;
                        r.MissingData = "-9999";
                        r.Stop = "01/05/2004 15:00:00";
                    },
                    StageAndRain,
                    {TTimedValues{{Jan5(13), "1.0"}},
                     TTimedValues{{Jan5(13), "2.0"}, {Jan5(14), "2.0"}}},
                    {},
                    {},
                    {},
                    {{"out.txt", CrLfLines({"01/05/2004,13:00:00,1.0,2.0",
                                            "01/05/2004,14:00:00,-9999,2.0"})}}},
        TLayoutCase{"IntervalWithEmptyMissingText",
                    [](TIniRecord& r, TASCIIRec&) {
                        // With no missing-data text set, the 14:00 Stage field is simply left
                        // empty.
                        r.DataInterval = 3600;
                        r.Stop = "01/05/2004 15:00:00";
                    },
                    StageAndRain,
                    {TTimedValues{{Jan5(13), "1.0"}},
                     TTimedValues{{Jan5(13), "2.0"}, {Jan5(14), "2.0"}}},
                    {},
                    {},
                    {},
                    {{"out.txt",
                      CrLfLines({"01/05/2004,13:00:00,1.0,2.0", "01/05/2004,14:00:00,,2.0"})}}},
        TLayoutCase{"NoDateWithHoursAndMinutes",
                    [](TIniRecord&, TASCIIRec& a) {
                        // NO DATE drops the date field, and HH:MM gives the time without seconds.
                        a.DateFormat = "NO DATE";
                        a.TimeFormat = "HH:MM";
                    },
                    StageOnly,
                    {TTimedValues{{Jan5(13), "1.0"}, {Jan5(14, 30), "1.5"}}},
                    {},
                    {},
                    {},
                    {{"out.txt", CrLfLines({"13:00,1.0", "14:30,1.5"})}}},
        TLayoutCase{"NoDateNoTime",
                    [](TIniRecord&, TASCIIRec& a) {
                        // Both stamps are dropped, so a record holds only its values.
                        a.DateFormat = "NO DATE";
                        a.TimeFormat = "NO TIME";
                    },
                    StageAndRain,
                    TwoSensors,
                    {},
                    {},
                    {},
                    {{"out.txt", CrLfLines({"1.0,2.0", ",,2.1"})}}},
        TLayoutCase{"BlankSeparator",
                    [](TIniRecord&, TASCIIRec& a) {
                        // Fields are joined by three spaces; the 13:05 record shows nine spaces
                        // between the time and 2.1 where Stage is empty.
                        a.Separator = "BLANK";
                        a.BlankNum = 3;
                    },
                    StageAndRain,
                    TwoSensors,
                    {},
                    {},
                    {},
                    {{"out.txt", CrLfLines({"01/05/2004   13:00:00   1.0   2.0",
                                            "01/05/2004   13:05:00         2.1"})}}},
        TLayoutCase{"ExtraField",
                    [](TIniRecord&, TASCIIRec& a) {
                        // The extra field goes after the values of every record, that of the
                        // second record included.
                        a.Extra = true;
                        // A character: GCC 12 at -O3 warns falsely (-Wrestrict) on = "X".
                        a.ExtraField.assign(1, 'X');
                    },
                    StageAndRain,
                    TwoSensors,
                    {},
                    {},
                    {},
                    {{"out.txt", CrLfLines({"01/05/2004,13:00:00,1.0,2.0,X",
                                            "01/05/2004,13:05:00,,2.1,X"})}}},
        TLayoutCase{"DayAndHourOfTheYear",
                    [](TIniRecord&, TASCIIRec& a) {
                        // DDD gives January 5 as 005, and HHHH gives 0133, which is 5 × 24 + 13
                        // padded to four digits.
                        a.DateFormat = "DDD";
                        a.TimeFormat = "HHHH";
                    },
                    StageOnly,
                    OneValue,
                    {},
                    {},
                    {},
                    {{"out.txt", CrLfLines({"005,0133,1.0"})}}},
        TLayoutCase{"MinuteOfTheDay",
                    [](TIniRecord&, TASCIIRec& a) {
                        // MMMM gives 13:00 as 0780, that is 13 × 60 minutes, and DateTimeOne joins
                        // it to the date with a space.
                        a.DateFormat = "YYYYMMDD";
                        a.TimeFormat = "MMMM";
                        a.DateTimeOne = true;
                    },
                    StageOnly,
                    OneValue,
                    {},
                    {},
                    {},
                    {{"out.txt", CrLfLines({"20040105 0780,1.0"})}}},
        TLayoutCase{"MidnightUnderThe24HourConvention",
                    [](TIniRecord& r, TASCIIRec&) { r.Use24Hour = true; },
                    StageOnly,
                    {TTimedValues{{Jan5(23), "0.9"}, {At(2004, 1, 6, 0), "1.0"}}},
                    {},
                    {},
                    {},
                    {{"out.txt",
                      CrLfLines({"01/05/2004,23:00:00,0.9", "01/05/2004,24:00:00,1.0"})}}},
        TLayoutCase{"MidnightWithoutThe24HourConvention",
                    Aligned,
                    StageOnly,
                    {TTimedValues{{At(2004, 1, 6, 0), "1.0"}}},
                    {},
                    {},
                    {},
                    {{"out.txt", CrLfLines({"01/06/2004,00:00:00,1.0"})}}},
        TLayoutCase{"DefaultHeader",
                    [](TIniRecord&, TASCIIRec& a) { a.OutputHeader = true; },
                    StageOnly,
                    OneValue,
                    {"A"},
                    {},
                    {},
                    {{"out.txt",
                      CrLfLines({"MM/DD/YYYY,HH:MM:SS,A,A.Stage", "01/05/2004,13:00:00,1.0"})}}},
        TLayoutCase{"TitleRecordAndTopLine",
                    [](TIniRecord&, TASCIIRec& a) {
                        // HeaderText adds the title record above the header line, and OutputBasin
                        // adds the BASIN column; the header values hold a site ID and a basin for
                        // each of the two sensors.
                        a.OutputHeader = true;
                        a.HeaderText = true;
                        a.OutputBasin = true;
                    },
                    StageAndRain,
                    TwoSensors,
                    {"A", "North", "A", "North"},
                    {},
                    {},
                    {{"out.txt", CrLfLines({"DATE,TIME,SITE ID,BASIN,A.Stage,A.Rain",
                                            "MM/DD/YYYY,HH:MM:SS,A,North,A,North,A.Stage,A.Rain",
                                            "01/05/2004,13:00:00,1.0,2.0",
                                            "01/05/2004,13:05:00,,2.1"})}}},
        // An empty separator writes as "," in the labels of the header as in the records.
        TLayoutCase{"TitleRecordAndTopLineWithoutASeparator",
                    [](TIniRecord&, TASCIIRec& a) {
                        a.OutputHeader = true;
                        a.HeaderText = true;
                        a.OutputBasin = true;
                        a.Separator.clear();
                    },
                    StageAndRain,
                    TwoSensors,
                    {"A", "North", "A", "North"},
                    {},
                    {},
                    {{"out.txt", CrLfLines({"DATE,TIME,SITE ID,BASIN,A.Stage,A.Rain",
                                            "MM/DD/YYYY,HH:MM:SS,A,North,A,North,A.Stage,A.Rain",
                                            "01/05/2004,13:00:00,1.0,2.0",
                                            "01/05/2004,13:05:00,,2.1"})}}},
        TLayoutCase{"TitleRecordAndTopLineHeaderFirst",
                    [](TIniRecord&, TASCIIRec& a) {
                        // HeaderFirst moves the site and basin titles, and their values, ahead of
                        // the date and time in both header lines.
                        a.OutputHeader = true;
                        a.HeaderText = true;
                        a.HeaderFirst = true;
                        a.OutputBasin = true;
                    },
                    StageAndRain,
                    TwoSensors,
                    {"A", "North", "A", "North"},
                    {},
                    {},
                    {{"out.txt", CrLfLines({"SITE ID,BASIN,DATE,TIME,A.Stage,A.Rain",
                                            "A,North,A,North,MM/DD/YYYY,HH:MM:SS,A.Stage,A.Rain",
                                            "01/05/2004,13:00:00,1.0,2.0",
                                            "01/05/2004,13:05:00,,2.1"})}}},
        TLayoutCase{"TitleRecordWithoutTitlesHeaderFirst",
                    [](TIniRecord&, TASCIIRec& a) {
                        // With OutputSiteID off and no header values, the title record carries no
                        // site column, and DateTimeOne turns the date and time titles into one
                        // "DATE TIME" field.
                        a.OutputHeader = true;
                        a.HeaderText = true;
                        a.HeaderFirst = true;
                        a.DateTimeOne = true;
                        a.OutputSiteID = false;
                    },
                    StageOnly,
                    OneValue,
                    {},
                    {},
                    {},
                    {{"out.txt", CrLfLines({",DATE TIME,A.Stage", "MM/DD/YYYY,HH:MM:SS,A.Stage",
                                            "01/05/2004 13:00:00,1.0"})}}},
        TLayoutCase{"TitleRecordWithoutTitles",
                    [](TIniRecord&, TASCIIRec& a) {
                        // The same setup without HeaderFirst; in this case the title record comes
                        // out as an empty line.
                        a.OutputHeader = true;
                        a.HeaderText = true;
                        a.DateTimeOne = true;
                        a.OutputSiteID = false;
                    },
                    StageOnly,
                    OneValue,
                    {},
                    {},
                    {},
                    {{"out.txt", CrLfLines({"", "MM/DD/YYYY HH:MM:SS,A.Stage",
                                            "01/05/2004 13:00:00,1.0"})}}},
        TLayoutCase{"TitleWordsWhateverTheFormats",
                    [](TIniRecord&, TASCIIRec& a) {
                        // The title record keeps DATE and TIME even with both formats off, while
                        // the header line and the record drop them.
                        a.OutputHeader = true;
                        a.HeaderText = true;
                        a.DateFormat = "NO DATE";
                        a.TimeFormat = "NO TIME";
                    },
                    StageOnly,
                    OneValue,
                    {"A"},
                    {},
                    {},
                    {{"out.txt", CrLfLines({"DATE,TIME,SITE ID,A.Stage", "A,A.Stage", "1.0"})}}},
        TLayoutCase{"HeaderValuesOnEveryRecordFirst",
                    [](TIniRecord&, TASCIIRec& a) {
                        // ALWAYS puts the header values on every record instead of a header line,
                        // and HeaderFirst puts them before the date.
                        a.OutputHeader = true;
                        a.HeaderPos = "ALWAYS";
                        a.HeaderFirst = true;
                    },
                    StageOnly,
                    OneValue,
                    {"A", "North"},
                    {},
                    {},
                    {{"out.txt", CrLfLines({"A,North,01/05/2004,13:00:00,1.0"})}}},
        TLayoutCase{"HeaderValuesOnEveryRecordLast",
                    [](TIniRecord&, TASCIIRec& a) {
                        // Without HeaderFirst the values come after the time, one for each sensor,
                        // before the readings.
                        a.OutputHeader = true;
                        a.HeaderPos = "ALWAYS";
                    },
                    StageAndRain,
                    TwoSensors,
                    {"A", "A"},
                    {},
                    {},
                    {{"out.txt", CrLfLines({"01/05/2004,13:00:00,A,A,1.0,2.0",
                                            "01/05/2004,13:05:00,A,A,,2.1"})}}},
        TLayoutCase{"HeaderValuesOnEveryRecordWithTitle",
                    [](TIniRecord&, TASCIIRec& a) {
                        // With HeaderPos set to ALWAYS the header line is left out, but HeaderText
                        // still writes the title record.
                        a.OutputHeader = true;
                        a.HeaderPos = "ALWAYS";
                        a.HeaderText = true;
                    },
                    StageOnly,
                    OneValue,
                    {"A"},
                    {},
                    {},
                    {{"out.txt",
                      CrLfLines({"DATE,TIME,SITE ID,A.Stage", "01/05/2004,13:00:00,A,1.0"})}}},
        TLayoutCase{"CustomHeaderOneLineOnEveryRecord",
                    [](TIniRecord&, TASCIIRec& a) {
                        // The custom text takes the place of the generated header line at the top
                        // of the file.
                        a.OutputHeader = true;
                        a.CustomHeader = true;
                        a.CustomText1 = "Station report";
                        a.HeaderPos = "ALWAYS";
                    },
                    StageOnly,
                    OneValue,
                    {"A"},
                    {},
                    {},
                    {{"out.txt", CrLfLines({"Station report", "01/05/2004,13:00:00,,1.0"})}}},
        TLayoutCase{"CustomHeaderTwoLines",
                    [](TIniRecord&, TASCIIRec& a) {
                        // With HeaderText the custom header becomes two lines: CustomText1, then
                        // CustomText2.
                        a.OutputHeader = true;
                        a.CustomHeader = true;
                        a.HeaderText = true;
                        a.CustomText1 = "L1";
                        a.CustomText2 = "L2";
                    },
                    StageOnly,
                    OneValue,
                    {"A"},
                    {},
                    {},
                    {{"out.txt", CrLfLines({"L1", "L2", "01/05/2004,13:00:00,1.0"})}}},
        TLayoutCase{"SequentialLabelFirst",
                    [](TIniRecord& r, TASCIIRec& a) {
                        // Unaligned data writes one record per reading, Stage's two readings
                        // before Rain's; each record is labelled with its sensor's header value,
                        // and HeaderFirst puts that label first.
                        r.AlignData = false;
                        a.OutputHeader = true;
                        a.HeaderFirst = true;
                    },
                    StageAndRain,
                    {TTimedValues{{Jan5(13), "1.0"}, {Jan5(14), "1.1"}},
                     TTimedValues{{Jan5(13), "2.0"}}},
                    {"A.Stage", "A.Rain"},
                    {},
                    {},
                    {{"out.txt", CrLfLines({"A.Stage,01/05/2004,13:00:00,1.0",
                                            "A.Stage,01/05/2004,14:00:00,1.1",
                                            "A.Rain,01/05/2004,13:00:00,2.0"})}}},
        TLayoutCase{"SequentialLabelAfterTheTime",
                    [](TIniRecord& r, TASCIIRec& a) {
                        // Stage has no series at all, so only Rain's record is written, with its
                        // label after the time.
                        r.AlignData = false;
                        a.OutputHeader = true;
                    },
                    StageAndRain,
                    {std::nullopt, TTimedValues{{Jan5(13), "2.0"}}},
                    {"A.Stage", "A.Rain"},
                    {},
                    {},
                    {{"out.txt", CrLfLines({"01/05/2004,13:00:00,A.Rain,2.0"})}}},
        TLayoutCase{"SequentialWithoutHeader",
                    [](TIniRecord& r, TASCIIRec&) { r.AlignData = false; },
                    StageAndRain,
                    TwoSensors,
                    {},
                    {},
                    {},
                    {{"out.txt", CrLfLines({"01/05/2004,13:00:00,1.0", "01/05/2004,13:00:00,2.0",
                                            "01/05/2004,13:05:00,2.1"})}}},
        TLayoutCase{"Excel",
                    [](TIniRecord& r, TASCIIRec& a) {
                        // The EXCEL format joins the fields with tabs, in the header line as in
                        // the records.
                        r.Format = "EXCEL";
                        a.OutputHeader = true;
                    },
                    StageAndRain,
                    TwoSensors,
                    {"A", "A"},
                    {},
                    {},
                    {{"out.txt", CrLfLines({"MM/DD/YYYY\tHH:MM:SS\tA\tA\tA.Stage\tA.Rain",
                                            "01/05/2004\t13:00:00\t1.0\t2.0",
                                            "01/05/2004\t13:05:00\t\t2.1"})}}},
        TLayoutCase{"Mike11WithLabels",
                    [](TIniRecord& r, TASCIIRec& a) {
                        // MIKE11 writes CustomText1, a Time line with the header values and a Unit
                        // line with the unit labels, then records stamped as YYYY-MM-DD HH:MM:SS
                        // and separated by tabs.
                        r.Format = "MIKE11";
                        a.CustomText1 = "River X";
                    },
                    StageAndRain,
                    TwoSensors,
                    {"Q", "H"},
                    {"m3/s", "m"},
                    {},
                    {{"out.txt", CrLfLines({"River X", "Time\tQ\tH", "Unit\tm3/s\tm",
                                            "2004-01-05 13:00:00\t1.0\t2.0",
                                            "2004-01-05 13:05:00\t\t2.1"})}}},
        TLayoutCase{"Mike11LabelWithASpace",
                    [](TIniRecord& r, TASCIIRec& a) {
                        // The header value goes out as given, its tab included, and the extra
                        // field follows the value in each record.
                        r.Format = "MIKE11";
                        a.CustomText1 = "River X";
                        a.Extra = true;
                        a.ExtraField = "E";
                    },
                    StageOnly,
                    OneValue,
                    {"Water\tLevel"},
                    {"m"},
                    {},
                    {{"out.txt", CrLfLines({"River X", "Time\tWater\tLevel", "Unit\tm",
                                            "2004-01-05 13:00:00\t1.0\tE"})}}},
        TLayoutCase{"Mike11WithoutLabels",
                    [](TIniRecord& r, TASCIIRec& a) {
                        // With no header values or units, the three header lines are written with
                        // only their fixed words, and the first line comes out empty.
                        r.Format = "MIKE11";
                        a.CustomText1 = "River X";
                    },
                    StageOnly,
                    OneValue,
                    {},
                    {},
                    {},
                    {{"out.txt", CrLfLines({"", "Time", "Unit", "2004-01-05 13:00:00\t1.0"})}}},
        TLayoutCase{"Mike11AtMidnight",
                    [](TIniRecord& r, TASCIIRec&) {
                        // Under the 24-hour convention, MIKE11 stamps midnight as 24:00:00 of
                        // January 5.
                        r.Format = "MIKE11";
                        r.Use24Hour = true;
                    },
                    StageOnly,
                    {TTimedValues{{At(2004, 1, 6, 0), "1.0"}}},
                    {"Q"},
                    {"m"},
                    {},
                    {{"out.txt",
                      CrLfLines({"", "Time\tQ", "Unit\tm", "2004-01-05 24:00:00\t1.0"})}}},
        TLayoutCase{"Mike11Sequential",
                    [](TIniRecord& r, TASCIIRec&) {
                        // Sequential MIKE11 puts each sensor's label between the time and the
                        // value, and writes no header lines.
                        r.Format = "MIKE11";
                        r.AlignData = false;
                    },
                    StageAndRain,
                    TwoSensors,
                    {"A.Stage", "A.Rain"},
                    {},
                    {},
                    {{"out.txt", CrLfLines({"2004-01-05 13:00:00\tA.Stage\t1.0",
                                            "2004-01-05 13:00:00\tA.Rain\t2.0",
                                            "2004-01-05 13:05:00\tA.Rain\t2.1"})}}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Records spread over files, and files that exist before the run.
INSTANTIATE_TEST_SUITE_P(
    Files, Layout,
    ::testing::Values(TLayoutCase{"OneFilePerDayEachWithItsHeader",
                                  [](TIniRecord& r, TASCIIRec& a) {
                                      // Hourly records from 22:00 to 02:00 spread over two daily
                                      // files; each file is new to the run, so each one starts
                                      // with its own header line.
                                      r.OutputFile = "out_yyyymmdd.txt";
                                      r.DataInterval = 3600;
                                      r.Stop = "01/06/2004 03:00:00";
                                      a.OutputHeader = true;
                                  },
                                  StageOnly,
                                  {TTimedValues{{Jan5(22), "1"},
                                                {Jan5(23), "2"},
                                                {At(2004, 1, 6, 0), "3"},
                                                {At(2004, 1, 6, 1), "4"},
                                                {At(2004, 1, 6, 2), "5"}}},
                                  {"A"},
                                  {},
                                  {},
                                  {{"out_20040105.txt",
                                    CrLfLines({"MM/DD/YYYY,HH:MM:SS,A,A.Stage",
                                               "01/05/2004,22:00:00,1", "01/05/2004,23:00:00,2"})},
                                   {"out_20040106.txt",
                                    CrLfLines({"MM/DD/YYYY,HH:MM:SS,A,A.Stage",
                                               "01/06/2004,00:00:00,3", "01/06/2004,01:00:00,4",
                                               "01/06/2004,02:00:00,5"})}}},
                      TLayoutCase{"OneFilePerDayMidnightBelongsToTheDayBefore",
                                  [](TIniRecord& r, TASCIIRec&) {
                                      // Under the 24-hour convention, the midnight reading is
                                      // stamped 24:00:00 and goes into January 5's file, so only
                                      // 01:00 goes into January 6's.
                                      r.OutputFile = "out_yyyymmdd.txt";
                                      r.Use24Hour = true;
                                  },
                                  StageOnly,
                                  {TTimedValues{{Jan5(23), "2"},
                                                {At(2004, 1, 6, 0), "3"},
                                                {At(2004, 1, 6, 1), "4"}}},
                                  {},
                                  {},
                                  {},
                                  {{"out_20040105.txt",
                                    CrLfLines({"01/05/2004,23:00:00,2", "01/05/2004,24:00:00,3"})},
                                   {"out_20040106.txt", CrLfLines({"01/06/2004,01:00:00,4"})}}},
                      TLayoutCase{
                          "AppendingAddsNoSecondHeader",
                          [](TIniRecord& r, TASCIIRec& a) {
                              // The existing file already starts with a header, so appending adds
                              // only the record.
                              r.AppendFile = true;
                              a.OutputHeader = true;
                          },
                          StageOnly,
                          OneValue,
                          {"A"},
                          {},
                          {{"out.txt", CrLfLines({"MM/DD/YYYY,HH:MM:SS,A,A.Stage", "old"})}},
                          {{"out.txt", CrLfLines({"MM/DD/YYYY,HH:MM:SS,A,A.Stage", "old",
                                                  "01/05/2004,13:00:00,1.0"})}}},
                      TLayoutCase{"AppendingWithAHeaderForEveryExport",
                                  [](TIniRecord& r, TASCIIRec& a) {
                                      // PollHeader writes a header with every export, even when
                                      // appending after old content.
                                      r.AppendFile = true;
                                      a.OutputHeader = true;
                                      a.PollHeader = true;
                                  },
                                  StageOnly,
                                  OneValue,
                                  {"A"},
                                  {},
                                  {{"out.txt", CrLfLines({"old"})}},
                                  {{"out.txt", CrLfLines({"old", "MM/DD/YYYY,HH:MM:SS,A,A.Stage",
                                                          "01/05/2004,13:00:00,1.0"})}}},
                      TLayoutCase{"AppendingHeaderValuesOnEveryRecordFirst",
                                  [](TIniRecord& r, TASCIIRec& a) {
                                      // Appending with the values on every record, HeaderFirst;
                                      // the appended record holds only the date, the time and the
                                      // value.
                                      r.AppendFile = true;
                                      a.OutputHeader = true;
                                      a.HeaderPos = "ALWAYS";
                                      a.HeaderFirst = true;
                                  },
                                  StageOnly,
                                  OneValue,
                                  {"A"},
                                  {},
                                  {{"out.txt", CrLfLines({"old"})}},
                                  {{"out.txt", CrLfLines({"old", "01/05/2004,13:00:00,1.0"})}}},
                      TLayoutCase{"AppendingHeaderValuesOnEveryRecordLast",
                                  [](TIniRecord& r, TASCIIRec& a) {
                                      // The same without HeaderFirst; the appended record has an
                                      // empty field between the time and the value.
                                      r.AppendFile = true;
                                      a.OutputHeader = true;
                                      a.HeaderPos = "ALWAYS";
                                  },
                                  StageOnly,
                                  OneValue,
                                  {"A"},
                                  {},
                                  {{"out.txt", CrLfLines({"old"})}},
                                  {{"out.txt", CrLfLines({"old", "01/05/2004,13:00:00,,1.0"})}}},
                      TLayoutCase{"ReplacingAnExistingFileWritesNoHeader",
                                  [](TIniRecord&, TASCIIRec& a) { a.OutputHeader = true; },
                                  StageOnly,
                                  OneValue,
                                  {"A"},
                                  {},
                                  {{"out.txt", CrLfLines({"old"})}},
                                  {{"out.txt", CrLfLines({"01/05/2004,13:00:00,1.0"})}}},
                      TLayoutCase{"Mike11AppendingAddsOnlyRecords",
                                  [](TIniRecord& r, TASCIIRec& a) {
                                      // Appending to a MIKE11 file adds only the record after its
                                      // existing three header lines.
                                      r.Format = "MIKE11";
                                      r.AppendFile = true;
                                      a.CustomText1 = "River X";
                                  },
                                  StageOnly,
                                  OneValue,
                                  {"Q"},
                                  {"m"},
                                  {{"out.txt", CrLfLines({"River X", "Time\tQ", "Unit\tm"})}},
                                  {{"out.txt", CrLfLines({"River X", "Time\tQ", "Unit\tm",
                                                          "2004-01-05 13:00:00\t1.0"})}}},
                      // A file the run comes back to keeps the records it already received.
                      TLayoutCase{"ReplacedFileReopenedInTheSameRunKeepsItsRecords",
                                  [](TIniRecord& r, TASCIIRec&) {
                                      // Trace: Stage 23:00 replaces "old" in January 5's file, and
                                      // Stage 01:00 opens January 6's. Rain 23:00 then reopens
                                      // January 5's file and comes after Stage's record, and Rain
                                      // 01:00 follows Stage's in January 6's file.
                                      r.OutputFile = "seq_yyyymmdd.txt";
                                      r.AlignData = false;
                                  },
                                  StageAndRain,
                                  {TTimedValues{{Jan5(23), "1"}, {At(2004, 1, 6, 1), "2"}},
                                   TTimedValues{{Jan5(23), "3"}, {At(2004, 1, 6, 1), "4"}}},
                                  {},
                                  {},
                                  {{"seq_20040105.txt", CrLfLines({"old"})}},
                                  {{"seq_20040105.txt",
                                    CrLfLines({"01/05/2004,23:00:00,1", "01/05/2004,23:00:00,3"})},
                                   {"seq_20040106.txt", CrLfLines({"01/06/2004,01:00:00,2",
                                                                   "01/06/2004,01:00:00,4"})}}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Status of a writing pass ------------------------------------------------

class Writing : public ::testing::Test {
  protected:
    // The sink is set before any test builds its run, so each status line is captured.
    void SetUp() override { engine.Report().SetStatusSink(&sink); }

    TempFolder folder;
    TCollectingSink sink;
    TExpdata engine;
    // Filled by TWriterRun::Run or by a test itself, so its state can still be checked after a
    // throw.
    std::optional<TExportRun> run;
};

// A series with no readings gives NoData, makes no file, and reports the time of the last export.
TEST_F(Writing, NoRecordsOpensNoFile) {
    TWriterRun writer{BaseRecord(), AsciiDefaults(), StageOnly, {TTimedValues{}}, {"A"}, {}};
    writer.record.OutputFile = folder.File("out.txt");
    TimeValue last = 0;
    EXPECT_EQ(writer.Run(run, engine, last), TWriteStatus::NoData);
    // With nothing written, last ends up at 00:00 on January 5, the time the status message names.
    EXPECT_EQ(last, At(2004, 1, 5, 0));
    EXPECT_TRUE(FilesIn(folder).empty());
    EXPECT_EQ(sink.Messages,
              (std::vector<std::string>{"No data since last export: \"01/05/2004 00:00:00\""}));
}

// Drives the run directly: records begin and end with none in between, so the status is NoData.
TEST_F(Writing, NoRecordsAfterAnEmptyStart) {
    TIniRecord record = BaseRecord();
    record.Start = "";
    PutGroup(engine, record, AsciiDefaults(), StageOnly);
    run.emplace(engine.GroupStore(), 0, engine.Queries(), engine.Report(), engine.Options());
    run->BeginRecords("");
    // An empty Start is reported as 12/30/1899 00:00:00.
    EXPECT_EQ(run->EndRecords(""), TWriteStatus::NoData);
    EXPECT_EQ(sink.Messages,
              (std::vector<std::string>{"No data since last export: \"12/30/1899 00:00:00\""}));
}

// Empty options are written with their defaults, and the run leaves the
// group store as it found it: an export changes no settings.
TEST_F(Writing, EmptyOptionsGetTheirDefaults) {
    // Left empty, so the defaults must come from the run and not from this record.
    TASCIIRec options;
    TWriterRun writer{BaseRecord(), options, StageAndRain, TwoSensors, {}, {}};
    writer.record.OutputFile = folder.File("out.txt");
    TimeValue last = 0;
    EXPECT_EQ(writer.Run(run, engine, last), TWriteStatus::Written);
    // The stored ASCII options still equal the empty record after the run.
    EXPECT_EQ(engine.GroupStore().GetAsciiOptions(0, "ASCII"), options);
    EXPECT_EQ(ReadBytes(folder.File("out.txt")),
              CrLfLines({"01/05/2004,13:00:00,1.0,2.0", "01/05/2004,13:05:00,,2.1"}));
}

// A name inside a folder that does not exist makes the run throw before any file is made.
TEST_F(Writing, MissingFolderRaisesAndReportsTheFileUnopened) {
    TWriterRun writer{BaseRecord(), AsciiDefaults(), StageOnly, OneValue, {"A"}, {}};
    writer.record.OutputFile = folder.File("missing/out.txt");
    TimeValue last = 0;
    EXPECT_THROW(writer.Run(run, engine, last), std::exception);
    // The run was built before it threw: it records the intended name but no successful open, and
    // sends no status line.
    EXPECT_FALSE(run->OpenSucceeded());
    EXPECT_FALSE(run->FileIsOpen());
    EXPECT_EQ(run->OutputName(), folder.File("missing/out.txt"));
    EXPECT_TRUE(sink.Messages.empty());
    EXPECT_TRUE(FilesIn(folder).empty());
}

TEST_F(Writing, WriteErrorIsRaised) {
    // Writes to /dev/full fail with "no space left on device", so the test is skipped where that
    // device does not exist.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    TWriterRun writer{BaseRecord(), AsciiDefaults(), StageOnly, OneValue, {"A"}, {}};
    writer.record.OutputFile = "/dev/full";
    TimeValue last = 0;
    try {
        writer.Run(run, engine, last);
        ADD_FAILURE() << "the write error was not raised";
    } catch (const std::system_error& e) {
        // The error keeps the device's ENOSPC code.
        EXPECT_EQ(e.code(), std::errc::no_space_on_device);
    }
    // The writer leaves closing to the run, which puts its files back.
    const TResult rollback = run->RollbackOutput();
    EXPECT_TRUE(rollback.Ok()) << rollback.Reason();
    EXPECT_FALSE(run->FileIsOpen());
    // The open itself worked; only the write failed, and no status line was sent.
    EXPECT_TRUE(run->OpenSucceeded());
    EXPECT_TRUE(sink.Messages.empty());
}

// The options are switched on in an order unlike the title's, to show that the title record keeps
// its own column order.
TEST_F(Writing, TitleRecordFollowsTheParameterOrder) {
    TASCIIRec options = AsciiDefaults();
    options.Separator = "BLANK";
    options.BlankNum = 2;
    options.OutputShefID = true;
    options.OutputStationName = true;
    options.OutputAlternateID3 = true;
    options.OutputTimeZone = true;
    PutGroup(engine, BaseRecord(), options, StageAndRain);
    run.emplace(engine.GroupStore(), 0, engine.Queries(), engine.Report(), engine.Options());
    // BLANK with a BlankNum of 2 joins the titles with two spaces.
    EXPECT_EQ(run->TitleRecord(), "SITE ID  STATION  TIMEZONE  SHEF ID");
    EXPECT_EQ(run->SiteSensorLabels(StageAndRain), "A.Stage  A.Rain");
    // An empty site list gives an empty label text.
    EXPECT_EQ(run->SiteSensorLabels({}), "");
}

// A group with the 24-hour convention stores a start at midnight as 24:00:00
// of the day before; a later run without data must name it without an error box.
TEST(NoDataMessage, NamesTheStartWhateverTheConvention) {
    std::vector<std::string> boxes;
    // Collects any error box instead of showing it, so the test can check that none appeared.
    SetErrorMessageHandler([&boxes](const std::string& text) { boxes.push_back(text); });
    // 24:00:00 on December 30 is named as 00:00:00 on December 31.
    EXPECT_EQ(NoDataMessage("12/30/2004 24:00:00"),
              "No data since last export: \"12/31/2004 00:00:00\"");
    EXPECT_EQ(NoDataMessage("12/31/2004 13:45:00"),
              "No data since last export: \"12/31/2004 13:45:00\"");
    // Cleared before the test ends, because the handler captures the local boxes vector.
    SetErrorMessageHandler(nullptr);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
