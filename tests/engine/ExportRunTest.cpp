/*
 * Runs whole exports of a poll group against test databases and compares the files written, the
 * start the group moves to, the status messages posted and the failure line with each case. Every
 * test builds a group from FixtureGroup, applies its own changes and points the output file into a
 * temporary folder. It then hands the engine to TExportDatabases::Run, whose TRunOutcome carries
 * the result. The main file cases run on every backend, once with QueryPageRows 0 and once with 1.
 * Separate tests cover empty windows, failed writes, refused groups, non-numeric cells, windows in
 * 2060, sub-second rows, the 24-hour convention across groups and messages at each detail level.
 */
#include "engine/Expdata.h"

#include "support/Format.h"
#include "support/TimeText.h"
#include "tests/engine/RunTestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The descriptors the test program holds open: a run ends with its files closed.
size_t OpenDescriptors() {
    // Each entry of /proc/self/fd is one open descriptor of this process. The iterator holds one
    // of its own while it is open, and both counts taken here include it, so it cancels out when
    // they are compared.
    const std::filesystem::directory_iterator entries("/proc/self/fd");
    return static_cast<size_t>(std::distance(begin(entries), end(entries)));
}

// Single-series lists for station B, each in slot 1: Flow serves the secondary merge cases, Gate
// the longer secondary series and Level the digit cases.
const TSiteList FlowOnly = {{1, "B", "Flow"}};
const TSiteList GateOnly = {{1, "B", "Gate"}};
const TSiteList LevelOnly = {{1, "B", "Level"}};

// Aligned records of Stage and Rain from 10:00 to 11:00 (stop excluded).
const std::string TwoRecords =
    CrLfLines({"01/05/2004,10:00:00,1.20,0.0", "01/05/2004,10:30:00,,2.5"});

// The record lines of Stage from 10:00 to 12:00 (stop excluded).
const std::string StageLines = CrLfLines({"01/05/2004,10:00:00,1.20", "01/05/2004,11:00:00,1.30"});

// A file that an earlier export wrote, with its header.
const std::string EarlierExport =
    CrLfLines({"MM/DD/YYYY,HH:MM:SS,A,A.Stage", "01/05/2004,09:00:00,1.10"});

// One export case. setup edits the fixture group and its ASCII options, sites picks the series,
// and secondary adds the second database. existing holds the files written before the run, and
// expected is the entire folder after it. start is the start time the group should move to, and
// lastFile is the output name the run reports.
struct TRunCase {
    const char* name;
    std::function<void(TIniRecord&, TASCIIRec&)> setup;
    TSiteList sites;
    bool secondary;
    TFiles existing;
    TFiles expected;
    std::string start;
    std::string lastFile;
};

// Shaped like a case setup so it can stand as one directly, as the RightDigits case uses it.
void UntilEleven(TIniRecord& r, TASCIIRec&) {
    r.Stop = "01/05/2004 11:00:00";
}

void UntilNoon(TIniRecord& r, TASCIIRec&) {
    r.Stop = "01/05/2004 12:00:00";
}

// Site ID and basin as header values, and the records up to 11:00.
TASCIIRec& SiteAndBasin(TIniRecord& r, TASCIIRec& a) {
    // The stop is excluded, so with StageAndRain only the 10:00 and 10:30 records remain, as
    // TwoRecords shows.
    UntilEleven(r, a);
    a.OutputHeader = true;
    a.OutputSiteID = true;
    a.OutputBasin = true;
    // Returning the options lets a case chain one more setting onto the call, as SiteAndBasin(r,
    // a).HeaderPos does.
    return a;
}

// The run starts from 22:00 on 5 January, with one file per day.
void AroundMidnight(TIniRecord& r, TASCIIRec&) {
    r.Start = "01/05/2004 22:00:00";
    // The yyyymmdd in the name takes each record's date, so records of 5 and 6 January land in
    // out_20040105.txt and out_20040106.txt.
    r.OutputFile = "out_yyyymmdd.txt";
}

// Every case expects success, exported data and an opened file, and differs only in the files and
// the new start. With no changes the fixture merges Stage and Rain by time, as MergeForm shows.
// Its untouched start is 09:00, which SkipTimeUpdate keeps.
const TRunCase RunCases[] = {
    {"MergeForm",
     [](TIniRecord&, TASCIIRec&) {},
     StageAndRain,
     false,
     {},
     {{"out.txt", CrLfLines({"01/05/2004,10:00:00,1.20,0.0", "01/05/2004,10:30:00,,2.5",
                             "01/05/2004,11:00:00,1.30,1.0", "01/05/2004,12:00:00,,0.5",
                             "01/05/2004,13:00:00,1.50,0.0"})}},
     "01/05/2004 13:00:00",
     "out.txt"},
    {"IntervalFormWithMissingRecords",
     [](TIniRecord& r, TASCIIRec&) {
         // On a 3600-second grid with the stop at 13:00, the slots written are 10:00, 11:00 and
         // 12:00. The 10:30 row is off the grid and dropped. Stage has no 12:00 value, so -9999
         // fills it, and the start moves to 12:00, the last slot.
         r.AddMissingRecords = true;
         r.MissingData = "-9999";
         r.DataInterval = 3600;
         r.Stop = "01/05/2004 13:00:00";
     },
     StageAndRain,
     false,
     {},
     {{"out.txt", CrLfLines({"01/05/2004,10:00:00,1.20,0.0", "01/05/2004,11:00:00,1.30,1.0",
                             "01/05/2004,12:00:00,-9999,0.5"})}},
     "01/05/2004 12:00:00",
     "out.txt"},
    {"IntervalFormWithoutMissingRecords",
     [](TIniRecord& r, TASCIIRec&) { r.DataInterval = 3600; },
     StageAndRain,
     false,
     {},
     {{"out.txt", CrLfLines({"01/05/2004,10:00:00,1.20,0.0", "01/05/2004,11:00:00,1.30,1.0",
                             "01/05/2004,12:00:00,,0.5", "01/05/2004,13:00:00,1.50,0.0"})}},
     "01/05/2004 13:00:00",
     "out.txt"},
    {"Sequential",
     [](TIniRecord& r, TASCIIRec&) {
         // With AlignData off, each series is written whole in turn, Stage then Rain. In these
         // sequential cases the new start is the earliest of the series' last times: Stage ends at
         // 11:00 and Rain at 12:00, giving 11:00.
         r.AlignData = false;
         r.Stop = "01/05/2004 13:00:00";
     },
     StageAndRain,
     false,
     {},
     {{"out.txt", CrLfLines({"01/05/2004,10:00:00,1.20", "01/05/2004,11:00:00,1.30",
                             "01/05/2004,10:00:00,0.0", "01/05/2004,10:30:00,2.5",
                             "01/05/2004,11:00:00,1.0", "01/05/2004,12:00:00,0.5"})}},
     "01/05/2004 11:00:00",
     "out.txt"},
    {"SequentialWithLabelsFirst",
     [](TIniRecord& r, TASCIIRec& a) {
         // HeaderFirst puts the series label before the date on every line. The 12:00 stop drops
         // Rain's 12:00 row, so both series end at 11:00.
         r.AlignData = false;
         r.Stop = "01/05/2004 12:00:00";
         a.OutputHeader = true;
         a.HeaderFirst = true;
     },
     StageAndRain,
     false,
     {},
     {{"out.txt", CrLfLines({"A.Stage,01/05/2004,10:00:00,1.20", "A.Stage,01/05/2004,11:00:00,1.30",
                             "A.Rain,01/05/2004,10:00:00,0.0", "A.Rain,01/05/2004,10:30:00,2.5",
                             "A.Rain,01/05/2004,11:00:00,1.0"})}},
     "01/05/2004 11:00:00",
     "out.txt"},
    {"SequentialWithLabelsLast",
     [](TIniRecord& r, TASCIIRec& a) {
         // Without HeaderFirst the label sits between the time and the value.
         r.AlignData = false;
         r.Stop = "01/05/2004 12:00:00";
         a.OutputHeader = true;
     },
     StageOnly,
     false,
     {},
     {{"out.txt",
       CrLfLines({"01/05/2004,10:00:00,A.Stage,1.20", "01/05/2004,11:00:00,A.Stage,1.30"})}},
     "01/05/2004 11:00:00",
     "out.txt"},
    {"SequentialOverDayFiles",
     [](TIniRecord& r, TASCIIRec&) {
         // The earlier out_20040105.txt is replaced, not appended. Stage's records after midnight
         // go to the 6 January file, and Rain's then reopen the 5 January file, so that file is
         // the last one reported. The new start 13:00 is Rain's last time, earlier than Stage's
         // 01:00 on the 6th.
         r.AlignData = false;
         r.Start = "01/05/2004 12:00:00";
         r.Stop = "01/06/2004 02:00:00";
         r.OutputFile = "out_yyyymmdd.txt";
     },
     StageAndRain,
     false,
     {{"out_20040105.txt", CrLfLines({"from an earlier run"})}},
     {{"out_20040105.txt", CrLfLines({"01/05/2004,13:00:00,1.50", "01/05/2004,23:00:00,1.60",
                                      "01/05/2004,12:00:00,0.5", "01/05/2004,13:00:00,0.0"})},
      {"out_20040106.txt", CrLfLines({"01/06/2004,00:00:00,1.70", "01/06/2004,01:00:00,1.80"})}},
     "01/05/2004 13:00:00",
     "out_20040105.txt"},
    {"Excel",
     [](TIniRecord& r, TASCIIRec& a) {
         // AsciiDefaults replaces PlainOptions, and the EXCEL format then writes tab-separated
         // fields with a header line of the date and time formats, each series' station and each
         // series' label.
         r.Format = "EXCEL";
         a = AsciiDefaults();
     },
     StageAndRain,
     false,
     {},
     {{"out.txt",
       CrLfLines({"MM/DD/YYYY\tHH:MM:SS\tA\tA\tA.Stage\tA.Rain", "01/05/2004\t10:00:00\t1.20\t0.0",
                  "01/05/2004\t10:30:00\t\t2.5", "01/05/2004\t11:00:00\t1.30\t1.0",
                  "01/05/2004\t12:00:00\t\t0.5", "01/05/2004\t13:00:00\t1.50\t0.0"})}},
     "01/05/2004 13:00:00",
     "out.txt"},
    {"Mike11WithLabelsAndFirstLine",
     [](TIniRecord& r, TASCIIRec& a) {
         // CustomText1 becomes the first line, followed by a line of names and a line of units.
         // The record times are written year first, with a space before the time.
         UntilEleven(r, a);
         r.Format = "MIKE11";
         a.CustomText1 = "River X";
     },
     StageAndRain,
     false,
     {},
     {{"out.txt", CrLfLines({"River X", "Time\tWater\tLevel\tRainfall", "Unit\tm\tmm",
                             "2004-01-05 10:00:00\t1.20\t0.0", "2004-01-05 10:30:00\t\t2.5"})}},
     "01/05/2004 10:30:00",
     "out.txt"},
    {"TitleAndTopLine",
     [](TIniRecord& r, TASCIIRec& a) {
         // HeaderText with HeaderPos TOP writes a title line and then one line of header values
         // before the records. The site ID and basin appear once per series, so "A,Upper Vale"
         // comes twice for the two series.
         SiteAndBasin(r, a).HeaderText = true;
         a.HeaderPos = "TOP";
     },
     StageAndRain,
     false,
     {},
     {{"out.txt", CrLfLines({"DATE,TIME,SITE ID,BASIN,A.Stage,A.Rain",
                             "MM/DD/YYYY,HH:MM:SS,A,Upper Vale,A,Upper Vale,A.Stage,A.Rain"}) +
                      TwoRecords}},
     "01/05/2004 10:30:00",
     "out.txt"},
    // An empty separator is "," in the header's labels as in the records.
    {"TitleAndTopLineWithoutASeparator",
     [](TIniRecord& r, TASCIIRec& a) {
         // Clearing the separator must give a file identical to TitleAndTopLine, title and header
         // line included.
         SiteAndBasin(r, a).HeaderText = true;
         a.HeaderPos = "TOP";
         a.Separator.clear();
     },
     StageAndRain,
     false,
     {},
     {{"out.txt", CrLfLines({"DATE,TIME,SITE ID,BASIN,A.Stage,A.Rain",
                             "MM/DD/YYYY,HH:MM:SS,A,Upper Vale,A,Upper Vale,A.Stage,A.Rain"}) +
                      TwoRecords}},
     "01/05/2004 10:30:00",
     "out.txt"},
    {"TitleAndTopLineHeaderFirst",
     [](TIniRecord& r, TASCIIRec& a) {
         // HeaderFirst moves the site and basin columns ahead of the date and time in both top
         // lines, while the records keep their usual order.
         SiteAndBasin(r, a).HeaderText = true;
         a.HeaderPos = "TOP";
         a.HeaderFirst = true;
     },
     StageAndRain,
     false,
     {},
     {{"out.txt", CrLfLines({"SITE ID,BASIN,DATE,TIME,A.Stage,A.Rain",
                             "A,Upper Vale,A,Upper Vale,MM/DD/YYYY,HH:MM:SS,A.Stage,A.Rain"}) +
                      TwoRecords}},
     "01/05/2004 10:30:00",
     "out.txt"},
    {"HeaderValuesOnEachRecord",
     [](TIniRecord& r, TASCIIRec& a) { SiteAndBasin(r, a).HeaderPos = "ALWAYS"; },
     StageAndRain,
     false,
     {},
     {{"out.txt", CrLfLines({"01/05/2004,10:00:00,A,Upper Vale,A,Upper Vale,1.20,0.0",
                             "01/05/2004,10:30:00,A,Upper Vale,A,Upper Vale,,2.5"})}},
     "01/05/2004 10:30:00",
     "out.txt"},
    {"HeaderValuesFirstOnEachRecordWithTitle",
     [](TIniRecord& r, TASCIIRec& a) {
         // ALWAYS repeats the header values on each record. Here they lead every line because of
         // HeaderFirst, and HeaderText adds only a title line, with no separate line of header
         // values.
         SiteAndBasin(r, a).HeaderPos = "ALWAYS";
         a.HeaderFirst = true;
         a.HeaderText = true;
     },
     StageAndRain,
     false,
     {},
     {{"out.txt", CrLfLines({"SITE ID,BASIN,DATE,TIME,A.Stage,A.Rain",
                             "A,Upper Vale,A,Upper Vale,01/05/2004,10:00:00,1.20,0.0",
                             "A,Upper Vale,A,Upper Vale,01/05/2004,10:30:00,,2.5"})}},
     "01/05/2004 10:30:00",
     "out.txt"},
    {"HeaderValuesFromSecondaryDatabase",
     [](TIniRecord& r, TASCIIRec& a) { SiteAndBasin(r, a).HeaderPos = "ALWAYS"; },
     StageAndRain,
     true,
     {},
     {{"out.txt", CrLfLines({"01/05/2004,10:00:00,A,Second Vale,A,Second Vale,1.20,0.0",
                             "01/05/2004,10:30:00,A,Second Vale,A,Second Vale,,2.5"})}},
     "01/05/2004 10:30:00",
     "out.txt"},
    {"BlankSeparator",
     [](TIniRecord& r, TASCIIRec& a) {
         // BLANK makes the separator a run of BlankNum spaces, here three. The missing Stage value
         // at 10:30 still keeps its column, so the gap before 2.5 is wider than the others.
         UntilEleven(r, a);
         a.Separator = "BLANK";
         a.BlankNum = 3;
     },
     StageAndRain,
     false,
     {},
     {{"out.txt",
       CrLfLines({"01/05/2004   10:00:00   1.20   0.0", "01/05/2004   10:30:00         2.5"})}},
     "01/05/2004 10:30:00",
     "out.txt"},
    {"ExtraField",
     [](TIniRecord& r, TASCIIRec& a) {
         // The fixed ExtraField text is appended as the last field of every record, after the
         // values.
         UntilEleven(r, a);
         a.Extra = true;
         a.ExtraField = "X";
     },
     StageAndRain,
     false,
     {},
     {{"out.txt", CrLfLines({"01/05/2004,10:00:00,1.20,0.0,X", "01/05/2004,10:30:00,,2.5,X"})}},
     "01/05/2004 10:30:00",
     "out.txt"},
    {"DayAndHourOfTheYear",
     [](TIniRecord& r, TASCIIRec& a) {
         // DDD writes 5 January as day 005 of the year. The HHHH field the records must carry is
         // pinned by the expected lines.
         UntilEleven(r, a);
         a.DateFormat = "DDD";
         a.TimeFormat = "HHHH";
     },
     StageAndRain,
     false,
     {},
     {{"out.txt", CrLfLines({"005,0130,1.20,0.0", "005,0130,,2.5"})}},
     "01/05/2004 10:30:00",
     "out.txt"},
    {"NoDateMinuteOfTheDay",
     [](TIniRecord& r, TASCIIRec& a) {
         // NO DATE drops the date field, and MMMM writes the minutes of the day in four digits:
         // 10:00 is 10 × 60 = 600, written 0600, and 10:30 is 0630.
         UntilEleven(r, a);
         a.DateFormat = "NO DATE";
         a.TimeFormat = "MMMM";
     },
     StageAndRain,
     false,
     {},
     {{"out.txt", CrLfLines({"0600,1.20,0.0", "0630,,2.5"})}},
     "01/05/2004 10:30:00",
     "out.txt"},
    {"CompactDateAndTimeInOneField",
     [](TIniRecord& r, TASCIIRec& a) {
         // DateTimeOne joins date and time into one field with a space, so 10:00 on 5 January
         // becomes "20040105 1000".
         UntilEleven(r, a);
         a.DateFormat = "YYYYMMDD";
         a.TimeFormat = "HHMM";
         a.DateTimeOne = true;
     },
     StageAndRain,
     false,
     {},
     {{"out.txt", CrLfLines({"20040105 1000,1.20,0.0", "20040105 1030,,2.5"})}},
     "01/05/2004 10:30:00",
     "out.txt"},
    {"DayFirstDateNoTime",
     [](TIniRecord& r, TASCIIRec& a) {
         // DD-MM-YY writes 5 January 2004 as 05-01-04, and NO TIME drops the time, so both records
         // carry the same date alone.
         UntilEleven(r, a);
         a.DateFormat = "DD-MM-YY";
         a.TimeFormat = "NO TIME";
     },
     StageAndRain,
     false,
     {},
     {{"out.txt", CrLfLines({"05-01-04,1.20,0.0", "05-01-04,,2.5"})}},
     "01/05/2004 10:30:00",
     "out.txt"},
    {"MidnightUnder24HourConvention",
     [](TIniRecord& r, TASCIIRec& a) {
         // Under Use24Hour, midnight belongs to the day before and is written 24:00:00. That
         // record therefore goes into the 5 January file, and the new start is given in the same
         // form.
         AroundMidnight(r, a);
         r.Stop = "01/06/2004 00:30:00";
         r.Use24Hour = true;
     },
     StageOnly,
     false,
     {},
     {{"out_20040105.txt", CrLfLines({"01/05/2004,23:00:00,1.60", "01/05/2004,24:00:00,1.70"})}},
     "01/05/2004 24:00:00",
     "out_20040105.txt"},
    {"IntervalFormAtMidnightUnder24HourConvention",
     [](TIniRecord& r, TASCIIRec& a) {
         // With the stop at 01:00, the grid slots are 23:00 and 24:00 of the 5th. Rain has no rows
         // there, so both take the missing text M, while Stage supplies its values.
         AroundMidnight(r, a);
         r.Stop = "01/06/2004 01:00:00";
         r.Use24Hour = true;
         r.AddMissingRecords = true;
         r.MissingData = "M";
         r.DataInterval = 3600;
     },
     StageAndRain,
     false,
     {},
     {{"out_20040105.txt",
       CrLfLines({"01/05/2004,23:00:00,1.60,M", "01/05/2004,24:00:00,1.70,M"})}},
     "01/05/2004 24:00:00",
     "out_20040105.txt"},
    {"OneFilePerDayEachWithItsHeader",
     [](TIniRecord& r, TASCIIRec& a) {
         // Each day's file is created fresh with its own header line, and the file reported last
         // is the 6 January one.
         AroundMidnight(r, a);
         r.Stop = "01/06/2004 02:00:00";
         a = AsciiDefaults();
     },
     StageOnly,
     false,
     {},
     {{"out_20040105.txt",
       CrLfLines({"MM/DD/YYYY,HH:MM:SS,A,A.Stage", "01/05/2004,23:00:00,1.60"})},
      {"out_20040106.txt", CrLfLines({"MM/DD/YYYY,HH:MM:SS,A,A.Stage", "01/06/2004,00:00:00,1.70",
                                      "01/06/2004,01:00:00,1.80"})}},
     "01/06/2004 01:00:00",
     "out_20040106.txt"},
    {"AppendWithoutSecondHeader",
     [](TIniRecord& r, TASCIIRec& a) {
         // With AppendFile the earlier content stays, and no second header is written above the
         // new records.
         UntilNoon(r, a);
         r.AppendFile = true;
         a = AsciiDefaults();
     },
     StageOnly,
     false,
     {{"out.txt", EarlierExport}},
     {{"out.txt", EarlierExport + StageLines}},
     "01/05/2004 11:00:00",
     "out.txt"},
    {"AppendWithHeaderOnEachPoll",
     [](TIniRecord& r, TASCIIRec& a) {
         // PollHeader writes the header again at the head of this poll's block, even though the
         // file already has one.
         UntilNoon(r, a);
         r.AppendFile = true;
         a = AsciiDefaults();
         a.PollHeader = true;
     },
     StageOnly,
     false,
     {{"out.txt", EarlierExport}},
     {{"out.txt", EarlierExport + CrLfLines({"MM/DD/YYYY,HH:MM:SS,A,A.Stage"}) + StageLines}},
     "01/05/2004 11:00:00",
     "out.txt"},
    {"ReplaceExistingFile",
     [](TIniRecord& r, TASCIIRec& a) {
         // Without AppendFile the earlier export is replaced, and only this run's Stage records
         // remain.
         UntilNoon(r, a);
         a = AsciiDefaults();
     },
     StageOnly,
     false,
     {{"out.txt", EarlierExport}},
     {{"out.txt", StageLines}},
     "01/05/2004 11:00:00",
     "out.txt"},
    {"SkipTimeUpdate",
     [](TIniRecord& r, TASCIIRec& a) {
         // The records are written, but the start stays at the fixture's 09:00.
         UntilNoon(r, a);
         r.SkipTimeUpdate = true;
     },
     StageOnly,
     false,
     {},
     {{"out.txt", StageLines}},
     "01/05/2004 09:00:00",
     "out.txt"},
    {"RightDigits",
     UntilEleven,
     LevelOnly,
     false,
     {},
     {{"out.txt", CrLfLines({"01/05/2004,10:00:00,12.35"})}},
     "01/05/2004 10:00:00",
     "out.txt"},
    {"PostProcessedThreeDecimals",
     [](TIniRecord& r, TASCIIRec& a) {
         // Reading NV_PPDATA1 writes the same Level value with three decimals, 12.346, where the
         // RightDigits case above writes 12.35.
         UntilEleven(r, a);
         r.DataTable = "NV_PPDATA1";
     },
     LevelOnly,
     false,
     {},
     {{"out.txt", CrLfLines({"01/05/2004,10:00:00,12.346"})}},
     "01/05/2004 10:00:00",
     "out.txt"},
    {"SecondaryMerge",
     [](TIniRecord& r, TASCIIRec&) {
         // The secondary database fills and checks the primary Flow series on the hourly grid. The
         // RunMessages case SecondaryMergeHigh traces each choice behind these five values. The
         // LongerSecondarySeries case that follows has no slots, so its series pair by time
         // instead.
         r.AddMissingRecords = true;
         r.MissingData = "-9999";
         r.DataInterval = 3600;
         r.Stop = "01/05/2004 15:00:00";
     },
     FlowOnly,
     true,
     {},
     {{"out.txt", CrLfLines({"01/05/2004,10:00:00,5.05", "01/05/2004,11:00:00,3.00",
                             "01/05/2004,12:00:00,4.40", "01/05/2004,13:00:00,4.20",
                             "01/05/2004,14:00:00,4.00"})}},
     "01/05/2004 14:00:00",
     "out.txt"},
    // Without slots the series pair by time, the primary as base: at 11:00 the
    // smaller secondary -0.70 replaces 0.50 (the comparison case), and the
    // secondary's 12:00 goes into the primary as a missing primary value.
    {"LongerSecondarySeries",
     [](TIniRecord&, TASCIIRec&) {},
     GateOnly,
     true,
     {},
     {{"out.txt", CrLfLines({"01/05/2004,10:00:00,1.50", "01/05/2004,11:00:00,-0.70",
                             "01/05/2004,12:00:00,0.80"})}},
     "01/05/2004 12:00:00",
     "out.txt"},
};

// gtest prints a parameter through this overload, so a failing case is named rather than shown as
// raw bytes.
void PrintTo(const TRunCase& c, std::ostream* os) {
    *os << c.name;
}

// Each case is also run with queries that read a row at a time, so that every
// row is fetched by a query of its own that starts after the row before.
using TRunParam = std::tuple<Backend, TRunCase, int64_t>;

// Builds names such as MergeForm_<backend> or MergeForm_<backend>_PagesOf1. The case name, backend
// and page size together keep each name distinct, as gtest requires.
std::string RunName(const ::testing::TestParamInfo<TRunParam>& info) {
    const Backend backend = std::get<0>(info.param);
    const int64_t pageRows = std::get<2>(info.param);
    return std::string(std::get<1>(info.param).name) + "_" +
           BackendName(::testing::TestParamInfo<Backend>(backend, info.index)) +
           (pageRows > 0 ? "_PagesOf" + std::to_string(pageRows) : std::string());
}

class ExportRunTest : public ::testing::Test {};

class ExportRunFiles : public ExportRunTest, public ::testing::WithParamInterface<TRunParam> {};

TEST_P(ExportRunFiles, WritesWholeFilesAndMovesTheStart) {
    const auto& [backend, c, pageRows] = GetParam();
    TExportDatabases databases(backend);
    // Secondary rows are loaded only for cases that ask for them, so the other cases run against
    // the primary database alone.
    if (c.secondary)
        databases.AddSecondary(SecondaryRows);
    TempFolder output;
    // Files from an earlier run are in place before the export, so the append and replace cases
    // have something to keep or overwrite.
    for (const auto& [name, content] : c.existing)
        WriteFileText(output.File(name), content);
    TIniRecord record = FixtureGroup();
    TASCIIRec options = PlainOptions();
    c.setup(record, options);
    // This comes after setup, since some setups rename the file. Joining the bare name onto the
    // temporary folder keeps every write inside it, where FilesIn sees it.
    record.OutputFile = output.File(record.OutputFile);
    TCollectingSink sink(TDetailLevel::Low);
    TExpdata engine;
    engine.Report().SetStatusSink(&sink);
    // Zero or one from the instantiation. One makes each row come from a query of its own, as the
    // comment on TRunParam describes.
    engine.Options().QueryPageRows = pageRows;

    const TRunOutcome run = databases.Run(engine, record, options, c.sites);

    EXPECT_TRUE(run.result);
    EXPECT_TRUE(run.dataExported);
    EXPECT_TRUE(run.fileOpened);
    // The whole folder is compared, so a leftover or extra file fails the case as surely as wrong
    // content does.
    EXPECT_EQ(FilesIn(output.Path()), c.expected);
    EXPECT_EQ(run.start, c.start);
    EXPECT_EQ(run.outputName, output.File(c.lastFile));
}

// Every case runs on every backend, with and without one-row pages.
INSTANTIATE_TEST_SUITE_P(Groups, ExportRunFiles,
                         ::testing::Combine(AllBackends(), ::testing::ValuesIn(RunCases),
                                            ::testing::Values(int64_t{0}, int64_t{1})),
                         RunName);

// A run that finds no rows --------------------------------------------------

// Yesterday at 00:00:00 by the system clock, as month/day/year.
std::string YesterdayText() {
    // mktime normalises a day of zero into the month before, so on 1 March tm_mday 0 becomes 28 or
    // 29 February. Setting tm_isdst to -1 lets it decide daylight saving for that date.
    std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    std::tm yesterday{};
    yesterday.tm_year = today.tm_year;
    yesterday.tm_mon = today.tm_mon;
    yesterday.tm_mday = today.tm_mday - 1;
    yesterday.tm_isdst = -1;
    std::mktime(&yesterday);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%Y 00:00:00", &yesterday);
    return text;
}

// shownStart is how the no-data message writes the start. For a keyword start it is the date-time
// the keyword resolves to.
struct TNoDataCase {
    const char* name;
    std::string start;
    std::string stop;
    std::string shownStart;
};

void PrintTo(const TNoDataCase& c, std::ostream* os) {
    *os << c.name;
}

class NoData : public ExportRunTest, public ::testing::WithParamInterface<TNoDataCase> {};

TEST_P(NoData, PostsNoDataAndKeepsTheStart) {
    const TNoDataCase& c = GetParam();
    TExportDatabases databases(Backend::Sqlite);
    TempFolder output;
    TIniRecord record = FixtureGroup();
    // Both windows lie away from the rows this data holds, so each query returns nothing.
    record.Start = c.start;
    record.Stop = c.stop;
    record.OutputFile = output.File("out.txt");
    TCollectingSink sink(TDetailLevel::Low);
    TExpdata engine;
    engine.Report().SetStatusSink(&sink);

    const TRunOutcome run = databases.Run(engine, record, AsciiDefaults(), StageAndRain);

    EXPECT_TRUE(run.result);
    EXPECT_FALSE(run.dataExported);
    // The file counts as opened, yet no file is left in the folder when nothing was exported.
    EXPECT_TRUE(run.fileOpened);
    EXPECT_EQ(run.outputName, record.OutputFile);
    // The start is kept verbatim, so a keyword start stays a keyword rather than the time it
    // resolved to.
    EXPECT_EQ(run.start, c.start);
    EXPECT_TRUE(FilesIn(output.Path()).empty());
    EXPECT_EQ(sink.Messages,
              (std::vector<std::string>{"Total records retrieved for \"A.Stage\" - 0",
                                        "Total records retrieved for \"A.Rain\" - 0",
                                        "No data since last export: \"" + c.shownStart + "\""}));
}

INSTANTIATE_TEST_SUITE_P(
    Starts, NoData,
    ::testing::Values(TNoDataCase{"DateTime", "01/01/2003 00:00:00", "01/02/2003 00:00:00",
                                  "01/01/2003 00:00:00"},
                      TNoDataCase{"Keyword", "Yesterday", "NOW", YesterdayText()}),
    [](const ::testing::TestParamInfo<TNoDataCase>& testCase) {
        return std::string(testCase.param.name);
    });

// Records that do not reach their file ---------------------------------------

struct TFailedWriteCase {
    // A file name the run cannot write. failure is the expected status line, with %p standing for
    // the output path.
    const char* name;
    std::string outputFile;
    // The status line, with %p for the output file.
    const char* failure;
};

void PrintTo(const TFailedWriteCase& c, std::ostream* os) {
    *os << c.name;
}

class FailedWrite : public ExportRunTest, public ::testing::WithParamInterface<TFailedWriteCase> {};

TEST_P(FailedWrite, FailsAndKeepsTheStart) {
    const TFailedWriteCase& c = GetParam();
    TExportDatabases databases(Backend::Sqlite);
    TempFolder output;
    TIniRecord record = FixtureGroup();
    // An absolute path such as /dev/full is used as given, and anything else is placed under the
    // temporary folder.
    record.OutputFile = c.outputFile.starts_with("/") ? c.outputFile : output.File(c.outputFile);
    TCollectingSink sink(TDetailLevel::Low);
    TExpdata engine;
    engine.Report().SetStatusSink(&sink);

    // Counted before the run, so a descriptor the failed run left open would show as a higher
    // count afterwards.
    const size_t descriptors = OpenDescriptors();
    const TRunOutcome run = databases.Run(engine, record, PlainOptions(), StageAndRain);

    // FormatText puts the output path in place of %p, so the expected line names exactly the file
    // the run tried.
    EXPECT_EQ(run.failure, FormatText(c.failure, {record.OutputFile}));
    EXPECT_FALSE(run.dataExported);
    // The fixture's own start, 09:00, must be kept, so the next run exports the same window again.
    EXPECT_EQ(run.start, "01/05/2004 09:00:00");
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_TRUE(FilesIn(output.Path()).empty());
    // No message may claim success, whichever stage the write failed at.
    for (const std::string& message : sink.Messages)
        EXPECT_FALSE(message.starts_with("Data exported")) << message;
}

// /dev/full opens and refuses every write.
INSTANTIATE_TEST_SUITE_P(
    Outputs, FailedWrite,
    ::testing::Values(
        TFailedWriteCase{"MissingFolder", "missing/out.txt",
                         "Error 1303: PollGroup G: Unable to open Output File: %p: No such file "
                         "or directory"},
        TFailedWriteCase{"DeviceFull", "/dev/full",
                         "Error 1302: PollGroup G: Data export failed: Unable to write %p: No "
                         "space left on device"}),
    [](const ::testing::TestParamInfo<TFailedWriteCase>& testCase) {
        return std::string(testCase.param.name);
    });

// Groups that cannot give a sound export ------------------------------------

struct TRefusedCase {
    // A group change that must be refused, with cause as the text expected after the common
    // failure prefix.
    const char* name;
    std::function<void(TIniRecord&)> setup;
    std::string cause;
};

// Refused before any query, with the group's own words in the failure line:
// nothing written, the start kept.
TEST_F(ExportRunTest, GroupsThatCannotExportSoundlyAreRefused) {
    // The refusal lists the keywords, so that the operator reading it knows what is taken.
    const std::string notATime =
        "\" is neither a time keyword nor a date-time mm/dd/yyyy hh:mm:ss; the time keywords are "
        "NOW, THIS HOUR, NEXT HOUR, LAST HOUR, LAST 2 HOURS, LAST 3 HOURS, LAST 6 HOURS, LAST 12 "
        "HOURS, TODAY, TOMORROW, YESTERDAY, LAST 2 DAYS, LAST 3 DAYS, LAST 5 DAYS, THIS WEEK, LAST "
        "WEEK, NEXT WEEK, THIS MONTH, LAST MONTH, NEXT MONTH, THIS YEAR, LAST YEAR, NEXT YEAR";
    const std::string outside =
        "\" lies outside the times from 01/01/1985 00:00:00 to 12/31/9999 23:59:59";
    // The three range cases push a valid base past one end of the accepted times with an offset.
    // The table case carries SQL text and must be refused by name before any query could use it.
    const TRefusedCase cases[] = {
        {"StartCutShort", [](TIniRecord& r) { r.Start = "12/"; }, "Start \"12/" + notATime},
        {"StartWithASign", [](TIniRecord& r) { r.Start = "-1/12/2026"; },
         "Start \"-1/12/2026" + notATime},
        {"UnknownKeyword", [](TIniRecord& r) { r.Start = "LAST 60 DAYS"; },
         "Start \"LAST 60 DAYS" + notATime},
        {"StopOutOfRange", [](TIniRecord& r) { r.Stop = "01/05/2004 25:00:00"; },
         "Stop \"01/05/2004 25:00:00" + notATime},
        {"StartPastTheLastTime", [](TIniRecord& r) { r.Start = "12/31/9999 23:00:00 +2:00:00"; },
         "Start \"12/31/9999 23:00:00 +2:00:00" + outside},
        {"StopThousandsOfYearsAhead", [](TIniRecord& r) { r.Stop = "NOW +0/0/9000"; },
         "Stop \"NOW +0/0/9000" + outside},
        {"StartBefore1985", [](TIniRecord& r) { r.Start = "TODAY -0/0/100"; },
         "Start \"TODAY -0/0/100" + outside},
        {"MissingRecordsWithoutInterval",
         [](TIniRecord& r) {
             r.AddMissingRecords = true;
             r.DataInterval = 0;
         },
         "Add Missing records checked, but Data Interval is 00:00:00. Please specify a Data "
         "Interval."},
        {"TableNotOfTheTwo",
         [](TIniRecord& r) { r.DataTable = "NV_DATA1 WHERE 1=0; DELETE FROM NV_DATA1"; },
         "DataTable \"NV_DATA1 WHERE 1=0; DELETE FROM NV_DATA1\" is neither NV_DATA1 nor "
         "NV_PPDATA1"},
    };
    // One database set serves every case, since a refused run must not touch it.
    TExportDatabases databases(Backend::Sqlite);
    for (const TRefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder output;
        TIniRecord record = FixtureGroup();
        record.OutputFile = output.File("out.txt");
        c.setup(record);
        // The sink listens at High, so any message at all, even detail, would break the empty
        // check below.
        TCollectingSink sink(TDetailLevel::High);
        TExpdata engine;
        engine.Report().SetStatusSink(&sink);

        const TRunOutcome run = databases.Run(engine, record, PlainOptions(), StageAndRain);

        EXPECT_EQ(run.failure, "Error 1302: PollGroup G: Data export failed: " + c.cause);
        EXPECT_TRUE(sink.Messages.empty());
        // An empty query log shows that the refusal came before any query was sent.
        EXPECT_TRUE(engine.Queries().QueryLog().empty());
        EXPECT_TRUE(FilesIn(output.Path()).empty());
        EXPECT_EQ(run.start, record.Start);
    }
}

// A cell of the value column that holds no number is reported and taken as
// a missing reading; the group's other readings are exported as usual.
TEST_F(ExportRunTest, AValueThatIsNoNumberIsTakenAsMissing) {
    TExportDatabases databases(Backend::Sqlite);
    // SQLite keeps the text in the numeric column as text, which gives the engine a cell that
    // holds no number.
    databases.Primary().Execute("INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, "
                                "ED_VALUE) VALUES ('A', 'Stage', '2004-01-05 12:00:00', 'abc');");
    TempFolder output;
    TIniRecord record = FixtureGroup();
    record.OutputFile = output.File("out.txt");
    TCollectingSink sink(TDetailLevel::Low);
    TExpdata engine;
    engine.Report().SetStatusSink(&sink);

    const TRunOutcome run = databases.Run(engine, record, PlainOptions(), StageAndRain);

    EXPECT_EQ(run.failure, "");
    EXPECT_EQ(sink.Messages.front(),
              "Value \"abc\" of \"A.Stage\" at \"01/05/2004 12:00:00\" is not a number; taken as "
              "missing");
    // The file is identical to MergeForm's, since Stage has no 12:00 value there either.
    EXPECT_EQ(FilesIn(output.Path()), RunCases[0].expected);
    EXPECT_EQ(run.start, "01/05/2004 13:00:00");
}

// Windows after 2053 ---------------------------------------------------------

struct TLateCase {
    // One late window: setup sets the window and options, lines is the whole expected file, and
    // start is the start it moves to.
    const char* name;
    std::function<void(TIniRecord&)> setup;
    std::string lines;
    std::string start;
};

// Rows of 2060 read through the ODBC layer make records with their own
// times, on an interval grid as well, and the start moves to the last.
TEST_F(ExportRunTest, AWindowIn2060WritesItsRows) {
    const TLateCase cases[] = {
        {"MergeForm",
         [](TIniRecord& r) {
             r.Start = "01/01/2060 00:00:00";
             r.Stop = "01/01/2061 00:00:00";
         },
         CrLfLines(
             {"01/01/2060,00:00:00,2.10", "02/29/2060,12:00:00,2.20", "12/31/2060,23:59:59,2.30"}),
         "12/31/2060 23:59:59"},
        {"SequentialSlotsOfAnInterval",
         [](TIniRecord& r) {
             // A six-hour grid over 29 February 2060 writes 06:00, 12:00 and 18:00. Only 12:00 has
             // a row, so the other two take -9999, and the start becomes 18:00.
             r.Start = "02/29/2060 00:00:00";
             r.Stop = "03/01/2060 00:00:00";
             r.AlignData = false;
             r.DataInterval = 6 * 3600;
             r.AddMissingRecords = true;
             r.MissingData = "-9999";
         },
         CrLfLines({"02/29/2060,06:00:00,-9999", "02/29/2060,12:00:00,2.20",
                    "02/29/2060,18:00:00,-9999"}),
         "02/29/2060 18:00:00"},
        {"The24HourConvention",
         [](TIniRecord& r) {
             // The first midnight of 2060 is written as 24:00:00 of 31 December 2059, and the
             // start takes that form too.
             r.Start = "12/31/2059 23:00:00";
             r.Stop = "01/01/2060 01:00:00";
             r.Use24Hour = true;
         },
         CrLfLines({"12/31/2059,23:00:00,9.90", "12/31/2059,24:00:00,2.10"}),
         "12/31/2059 24:00:00"},
    };
    // Each backend gets fresh databases with the same five rows, so the cases see identical data.
    for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        TExportDatabases databases(backend);
        // The rows at 23:00 on 31 December 2059 and at midnight on 1 January 2061 sit just outside
        // the MergeForm window, showing that its start and stop bound the read.
        databases.Primary().Execute(
            "INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE) VALUES "
            "('A', 'Stage', '2059-12-31 23:00:00', 9.9), ('A', 'Stage', '2060-01-01 00:00:00', "
            "2.1),"
            "('A', 'Stage', '2060-02-29 12:00:00', 2.2), ('A', 'Stage', '2060-12-31 23:59:59', "
            "2.3),"
            "('A', 'Stage', '2061-01-01 00:00:00', 9.9);");
        for (const TLateCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (backend == Backend::Sqlite ? " SQLite" : " PostgreSQL"));
            TempFolder output;
            TIniRecord record = FixtureGroup();
            c.setup(record);
            record.OutputFile = output.File("out.txt");
            TExpdata engine;

            const TRunOutcome run = databases.Run(engine, record, PlainOptions(), StageOnly);

            EXPECT_EQ(run.failure, "");
            EXPECT_TRUE(run.dataExported);
            EXPECT_EQ(FilesIn(output.Path()), (TFiles{{"out.txt", c.lines}}));
            EXPECT_EQ(run.start, c.start);
        }
    }
}

// Rows a fraction of a second apart (their times round to the nearest
// second): a query that reads a row at a time starts each time after the
// exact TIME_TAG of the row before, so that none is read twice or passed over.
// Rows a fraction of a second apart (their times are the whole second, the
// fraction dropped): a query that reads a row at a time starts each time
// from the exact TIME_TAG of the row before, so that none is read twice or
// passed over.
TEST(ExportRunPages, RowsWithinOneSecondAreEachReadOnce) {
    for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        SCOPED_TRACE(backend == Backend::Sqlite ? "SQLite" : "PostgreSQL");
        TExportDatabases databases(backend);
        // Five rows within one second and a sixth at the next second test the restart point of
        // each one-row query.
        databases.Primary().Execute(
            "INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE) VALUES "
            "('A', 'Fine', '2004-01-05 10:00:00', 1), ('A', 'Fine', '2004-01-05 10:00:00.25', 2),"
            "('A', 'Fine', '2004-01-05 10:00:00.5', 3), ('A', 'Fine', '2004-01-05 10:00:00.75', 4),"
            "('A', 'Fine', '2004-01-05 10:00:01', 5);");
        TempFolder output;
        TIniRecord record = FixtureGroup();
        record.AlignData = false;
        record.OutputFile = output.File("out.txt");
        TExpdata engine;
        engine.Options().QueryPageRows = 1;

        // Unaligned with a single series, so the lines come out in the order the rows are read.
        const TRunOutcome run = databases.Run(engine, record, PlainOptions(), {{1, "A", "Fine"}});

        EXPECT_EQ(run.failure, "");
        EXPECT_EQ(FilesIn(output.Path()).at("out.txt"),
                  CrLfLines({"01/05/2004,10:00:00,1.000", "01/05/2004,10:00:00,2.000",
                             "01/05/2004,10:00:00,3.000", "01/05/2004,10:00:00,4.000",
                             "01/05/2004,10:00:01,5.000"}));
        // The start moves to the last row's whole second, 10:00:01.
        EXPECT_EQ(run.start, "01/05/2004 10:00:01");
    }
}

// A group that uses the 24-hour convention does not change how the next
// group reads its window: its stop "TODAY" stays 00:00:00, so no record is
// made at the stop (a missing one that the next run would write again).
TEST_F(ExportRunTest, EachGroupReadsItsWindowUnderItsOwnConvention) {
    TExportDatabases databases(Backend::Sqlite);
    // SQLite's datetime gives 23:00 of yesterday in local time, a row inside a YESTERDAY to TODAY
    // window.
    databases.Primary().Execute(
        "INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE) VALUES "
        "('A', 'Stage', datetime('now', 'localtime', 'start of day', '-1 hour'), 7.5);");
    TempFolder output;
    TIniRecord earlier = FixtureGroup();
    earlier.Use24Hour = true;
    earlier.OutputFile = output.File("earlier.txt");
    TIniRecord record = FixtureGroup();
    record.Start = "YESTERDAY";
    record.Stop = "TODAY";
    record.AddMissingRecords = true;
    record.DataInterval = 3600;
    record.MissingData = "-9999";
    record.OutputFile = output.File("out.txt");
    TExpdata engine;

    // The earlier group runs first on the same engine, and its Use24Hour must not carry over into
    // the next group's window.
    ASSERT_EQ(databases.Run(engine, earlier, PlainOptions(), StageOnly).failure, "");
    const TRunOutcome run = databases.Run(engine, record, PlainOptions(), StageOnly);

    // YESTERDAY resolves to midnight, and the loop rebuilds the 23 expected lines, from 01:00 to
    // 23:00. Only the 23:00 slot has a value, 7.50. A 24:00 line would mean the 24-hour convention
    // had carried over.
    const TimeValue yesterday = ParseTimeText("YESTERDAY", 0);
    std::string lines;
    for (int hour = 1; hour <= 23; ++hour) {
        std::string line = FormatText("%j", {yesterday + hour * 3600});
        // %j yields mm/dd/yyyy hh:mm:ss. Index 10 is the space between date and time, replaced by
        // the file's comma.
        line[10] = ',';
        lines += line + (hour == 23 ? ",7.50\r\n" : ",-9999\r\n");
    }
    EXPECT_EQ(FilesIn(output.Path()).at("out.txt"), lines);
    EXPECT_EQ(run.start, FormatText("%j", {yesterday + 23 * 3600}));
}

// Status messages at each detail level -------------------------------------

enum class TScenario { PrimaryFails, SecondaryFails, SecondaryMerge };

// One message case: the scenario picks the database setup, and level is the detail at which the
// sink listens. messages lists every expected line except the closing "Data exported" line, which
// successful runs get added.
struct TMessagesCase {
    const char* name;
    TScenario scenario;
    TDetailLevel level;
    std::vector<std::string> messages;
    // The beginning of the failure line; empty for a run that succeeds.
    std::string failure;
    std::string start;
};

void PrintTo(const TMessagesCase& c, std::ostream* os) {
    *os << c.name;
}

class RunMessages : public ExportRunTest, public ::testing::WithParamInterface<TMessagesCase> {};

TEST_P(RunMessages, ArePostedInOrderAtTheirLevel) {
    const TMessagesCase& c = GetParam();
    TExportDatabases databases(Backend::Sqlite);
    TempFolder output;
    TIniRecord record = FixtureGroup();
    record.OutputFile = output.File("out.txt");
    TSiteList sites = StageAndRain;
    // PrimaryFails drops the primary table after loading the secondary, so the primary query fails
    // first. SecondaryFails gives the secondary a script that drops its own table. SecondaryMerge
    // repeats the SecondaryMerge run case.
    switch (c.scenario) {
    case TScenario::PrimaryFails:
        databases.AddSecondary(SecondaryRows);
        databases.Primary().Execute("DROP TABLE NV_DATA1;");
        break;
    case TScenario::SecondaryFails:
        databases.AddSecondary("DROP TABLE NV_DATA1;");
        record.Stop = "01/05/2004 11:00:00";
        break;
    case TScenario::SecondaryMerge:
        databases.AddSecondary(SecondaryRows);
        record.AddMissingRecords = true;
        record.MissingData = "-9999";
        record.DataInterval = 3600;
        record.Stop = "01/05/2004 15:00:00";
        sites = FlowOnly;
        break;
    }
    TCollectingSink sink(c.level);
    TExpdata engine;
    engine.Report().SetStatusSink(&sink);

    const TRunOutcome run = databases.Run(engine, record, PlainOptions(), sites);

    std::vector<std::string> expected = c.messages;
    // A successful run ends with the "Data exported" line, naming the file and the new start.
    if (c.failure.empty())
        expected.push_back("Data exported to \"" + output.File("out.txt") + "\", Last data: \"" +
                           c.start + "\"");
    EXPECT_EQ(sink.Messages, expected);
    // A failed query fails the whole group: nothing written, the start kept,
    // and the driver's own reason after the message.
    EXPECT_TRUE(run.failure.starts_with(c.failure)) << run.failure;
    if (!c.failure.empty()) {
        EXPECT_NE(run.failure.find("NV_DATA1"), std::string::npos) << run.failure;
    }
    // A file exists exactly when the run succeeded, so a failed query leaves nothing behind.
    EXPECT_EQ(FilesIn(output.Path()).empty(), !c.failure.empty());
    EXPECT_EQ(run.start, c.start);
}

// The failure lines name the series in upper case, A.STAGE, unlike the messages, which use the
// label as written.
const std::string PrimaryFailure = "Error 1307: Primary database query failed for \"A.STAGE\": ";
const std::string SecondaryFailure =
    "Error 1308: Secondary database query failed for \"A.STAGE\": ";

// The secondary query fails as it opens, before any row is read.
const std::vector<std::string> SecondaryFailsLow = {};
// A secondary failure posts nothing at any level before its failure line.
const std::vector<std::string> SecondaryFailsHigh = {};

// The totals come once the series are read to their ends, after the records.
const std::vector<std::string> MergeLow = {"Error data: 01/05/2004 12:30:00 - B.Flow - 4.50.",
                                           "Total records retrieved for \"B.Flow\" - 5"};

// Both series are read side by side, each row as the repair needs it.
std::vector<std::string> MergeHigh() {
    // At High, ten slot messages come first, five per database. After them, reads and repair
    // choices follow in the order the rows are consumed.
    std::vector<std::string> messages;
    // The slots end before the stop, 15:00; they are posted as each query opens.
    for (int database = 0; database < 2; ++database) {
        for (const char* hour : {"10", "11", "12", "13", "14"})
            messages.push_back("Added missing data for \"B.Flow\" at \"01/05/2004 " +
                               std::string(hour) + ":00:00\", -9999");
    }
    const std::string primary = "Primary database data for \"B.Flow\" at \"01/05/2004 ";
    const std::string secondary = "Secondary database data for \"B.Flow\" at \"01/05/2004 ";
    // When both values are positive the smaller is kept: 5.05 over 5.10 at 10:00, and 4.00 over
    // 4.30 at 14:00. A negative -1.00 and a missing 12:00 each take the secondary's 3.00 and 4.40.
    // The off-grid 12:30 row is reported as error data.
    const std::vector<std::string> rest = {
        primary + "10:00:00\", 5.10",
        primary + "11:00:00\", -1.00",
        secondary + "10:00:00\", 5.05",
        secondary + "11:00:00\", 3.00",
        "Both values positive. Primary value at \"01/05/2004 10:00:00\" is - 5.10 , secondary "
        "value - 5.05",
        primary + "13:00:00\", 4.20",
        secondary + "12:00:00\", 4.40",
        "Primary value at \"01/05/2004 11:00:00\" is negative - -1.00, using secondary value - "
        "3.00",
        secondary + "12:30:00\", 4.50",
        "Primary value at \"01/05/2004 12:00:00\" is missing, using secondary value - 4.40",
        primary + "14:00:00\", 4.00",
        "Error data: 01/05/2004 12:30:00 - B.Flow - 4.50.",
        secondary + "14:00:00\", 4.30",
        "Both values positive. Primary value at \"01/05/2004 14:00:00\" is - 4.00 , secondary "
        "value - 4.30",
        "Total records retrieved for \"B.Flow\" - 5"};
    messages.insert(messages.end(), rest.begin(), rest.end());
    return messages;
}

// A primary failure posts nothing at any level, and Low and Medium post the same lines for the
// secondary cases. Only a merge at High adds the reads and repair choices.
INSTANTIATE_TEST_SUITE_P(
    Levels, RunMessages,
    ::testing::Values(
        TMessagesCase{"PrimaryFailsLow",
                      TScenario::PrimaryFails,
                      TDetailLevel::Low,
                      {},
                      PrimaryFailure,
                      "01/05/2004 09:00:00"},
        TMessagesCase{"PrimaryFailsMedium",
                      TScenario::PrimaryFails,
                      TDetailLevel::Medium,
                      {},
                      PrimaryFailure,
                      "01/05/2004 09:00:00"},
        TMessagesCase{"PrimaryFailsHigh",
                      TScenario::PrimaryFails,
                      TDetailLevel::High,
                      {},
                      PrimaryFailure,
                      "01/05/2004 09:00:00"},
        TMessagesCase{"SecondaryFailsLow", TScenario::SecondaryFails, TDetailLevel::Low,
                      SecondaryFailsLow, SecondaryFailure, "01/05/2004 09:00:00"},
        TMessagesCase{"SecondaryFailsMedium", TScenario::SecondaryFails, TDetailLevel::Medium,
                      SecondaryFailsLow, SecondaryFailure, "01/05/2004 09:00:00"},
        TMessagesCase{"SecondaryFailsHigh", TScenario::SecondaryFails, TDetailLevel::High,
                      SecondaryFailsHigh, SecondaryFailure, "01/05/2004 09:00:00"},
        TMessagesCase{"SecondaryMergeLow", TScenario::SecondaryMerge, TDetailLevel::Low, MergeLow,
                      "", "01/05/2004 14:00:00"},
        TMessagesCase{"SecondaryMergeMedium", TScenario::SecondaryMerge, TDetailLevel::Medium,
                      MergeLow, "", "01/05/2004 14:00:00"},
        TMessagesCase{"SecondaryMergeHigh", TScenario::SecondaryMerge, TDetailLevel::High,
                      MergeHigh(), "", "01/05/2004 14:00:00"}),
    [](const ::testing::TestParamInfo<TMessagesCase>& testCase) {
        return std::string(testCase.param.name);
    });

} // namespace
