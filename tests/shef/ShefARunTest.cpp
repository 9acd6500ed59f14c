// .A groups exported from SQLite and PostgreSQL, whole output files compared.

#include "tests/shef/ShefRunSupport.h"

namespace {

const TSiteRec AbcdStage{1, "Abcd", "Stage"};
const TSiteRec AbcdRain{1, "Abcd", "Rain"};
const TSiteRec PineStage{2, "Pine", "Stage"};

void MorningOf31December(TIniRecord& record, TShefRec&) {
    record.Start = "12/31/2004 09:00:00";
    record.Stop = "12/31/2004 11:00:00";
}

// Around midnight, per-day files: Abcd at 23:00 and 01:00, Pine at 22:00
// and 00:30.
const char* const AroundMidnightRows = "('Abcd', 'Stage', '2004-12-31 23:00:00', 1.1),\n"
                                       "('Abcd', 'Stage', '2005-01-01 01:00:00', 1.2),\n"
                                       "('Pine', 'Stage', '2004-12-31 22:00:00', 2.5),\n"
                                       "('Pine', 'Stage', '2005-01-01 00:30:00', 2.6)";

void AroundMidnight(TIniRecord& record, TShefRec&) {
    record.Start = "12/31/2004 21:00:00";
    record.Stop = "01/01/2005 02:00:00";
    record.AlignData = true;
    record.OutputFile = "out_yyyymmdd.shef";
}

std::vector<TShefCase> ACases() {
    const std::string abcdDay1 = ".A ABCD1 20041231 Z DH2300/DUE/HG 1.10";
    const std::string abcdDay2 = ".A ABCD1 20050101 Z DH0100/DUE/HG 1.20";
    // Pine's Stage has no element code: its name stands as it is.
    const std::string pineDay1 = ".A PINE 20041231 PST DH2200/DUE/Stage 2.5";
    const std::string pineDay2 = ".A PINE 20050101 PST DH0030/DUE/Stage 2.6";
    return {
        {"AlignedTwoSensors",
         {AbcdStage, AbcdRain},
         "('Abcd', 'Stage', '2004-12-31 10:00:00', 1.23),\n"
         "('Abcd', 'Stage', '2004-12-31 10:05:00', 1.24),\n"
         "('Abcd', 'Rain', '2004-12-31 10:05:00', 0.5)",
         [](TIniRecord& record, TShefRec& options) {
             MorningOf31December(record, options);
             record.AlignData = true;
         },
         {},
         {{"out.shef", Lines({".A ABCD1 20041231 Z DH1000/DUE/HG 1.23",
                              ".A ABCD1 20041231 Z DH1005/DUE/HG 1.24/PC 0.50"})}},
         "12/31/2004 10:05:00"},
        // Sensor by sensor; the start moves to the earlier of the last times.
        {"SequentialTwoSensors",
         {AbcdStage, AbcdRain},
         "('Abcd', 'Stage', '2004-12-31 10:00:00', 1.23),\n"
         "('Abcd', 'Stage', '2004-12-31 10:05:00', 1.24),\n"
         "('Abcd', 'Rain', '2004-12-31 10:00:00', 0.5)",
         MorningOf31December,
         {},
         {{"out.shef", Lines({".A ABCD1 20041231 Z DH1000/DUE/HG  1.23",
                              ".A ABCD1 20041231 Z DH1005/DUE/HG  1.24",
                              ".A ABCD1 20041231 Z DH1000/DUE/PC  0.50"})}},
         "12/31/2004 10:00:00"},
        // The slots 10:00 and 11:00, before the stop at 12:00; Stage has
        // nothing at 11:00.
        {"MissingSlotWithEmptyMissingText",
         {AbcdStage, AbcdRain},
         "('Abcd', 'Stage', '2004-12-31 10:00:00', 1.23),\n"
         "('Abcd', 'Rain', '2004-12-31 10:00:00', 0.5),\n"
         "('Abcd', 'Rain', '2004-12-31 11:00:00', 0.75)",
         [](TIniRecord& record, TShefRec& options) {
             MorningOf31December(record, options);
             record.Stop = "12/31/2004 12:00:00";
             record.AlignData = true;
             record.DataInterval = 3600;
             record.AddMissingRecords = true;
         },
         {},
         {{"out.shef", Lines({".A ABCD1 20041231 Z DH1000/DUE/HG 1.23/PC 0.50",
                              ".A ABCD1 20041231 Z DH1100/DUE/HG /PC 0.75"})}},
         "12/31/2004 11:00:00"},
        // The slots end before the stop, 11:00, which is the next window's
        // first: Rain's 11:00 waits for it, and the start moves to 10:00.
        {"SlotsEndBeforeTheStop",
         {AbcdStage, AbcdRain},
         "('Abcd', 'Stage', '2004-12-31 10:00:00', 1.23),\n"
         "('Abcd', 'Rain', '2004-12-31 10:00:00', 0.5),\n"
         "('Abcd', 'Rain', '2004-12-31 11:00:00', 0.75)",
         [](TIniRecord& record, TShefRec& options) {
             MorningOf31December(record, options);
             record.AlignData = true;
             record.DataInterval = 3600;
             record.AddMissingRecords = true;
         },
         {},
         {{"out.shef", Lines({".A ABCD1 20041231 Z DH1000/DUE/HG 1.23/PC 0.50"})}},
         "12/31/2004 10:00:00"},
        // With a data offset the slots lie on the grid after the start
        // (10:15, 11:15), not at the start plus the offset (10:30, 11:30).
        {"SlotsOnTheGridOfTheOffset",
         {AbcdStage},
         "('Abcd', 'Stage', '2004-12-31 10:15:00', 1.1),\n"
         "('Abcd', 'Stage', '2004-12-31 11:15:00', 1.2)",
         [](TIniRecord& record, TShefRec& options) {
             MorningOf31December(record, options);
             record.Start = "12/31/2004 09:15:00";
             record.Stop = "12/31/2004 12:00:00";
             record.AlignData = true;
             record.DataInterval = 3600;
             record.DataOffset = 900;
             record.AddMissingRecords = true;
         },
         {},
         {{"out.shef", Lines({".A ABCD1 20041231 Z DH1015/DUE/HG 1.10",
                              ".A ABCD1 20041231 Z DH1115/DUE/HG 1.20"})}},
         "12/31/2004 11:15:00"},
        // Without a data interval there are no slots: the rows come as they are.
        {"MissingRecordsWithoutDataInterval",
         {AbcdStage},
         "('Abcd', 'Stage', '2004-12-31 10:00:00', 1.23),\n"
         "('Abcd', 'Stage', '2004-12-31 10:05:00', 1.24)",
         [](TIniRecord& record, TShefRec& options) {
             MorningOf31December(record, options);
             record.AlignData = true;
             record.AddMissingRecords = true;
         },
         {},
         {{"out.shef", Lines({".A ABCD1 20041231 Z DH1000/DUE/HG 1.23",
                              ".A ABCD1 20041231 Z DH1005/DUE/HG 1.24"})}},
         "12/31/2004 10:05:00"},
        // Each file is replaced when it is first opened; Pine's records go
        // back to both files and are added to what Abcd's left there.
        {"PerDayFilesReplaced",
         {AbcdStage, PineStage},
         AroundMidnightRows,
         AroundMidnight,
         {{"out_20041231.shef", Lines({"OLD"})}, {"out_20050101.shef", Lines({"OLD"})}},
         {{"out_20041231.shef", Lines({abcdDay1, pineDay1})},
          {"out_20050101.shef", Lines({abcdDay2, pineDay2})}},
         "01/01/2005 01:00:00"},
        // Appended to; the custom header only in the file that is new.
        {"PerDayFilesAppended",
         {AbcdStage, PineStage},
         AroundMidnightRows,
         [](TIniRecord& record, TShefRec& options) {
             AroundMidnight(record, options);
             record.AppendFile = true;
             options.CustomHeader = true;
             options.CustomText1 = "HEADER ONE";
         },
         {{"out_20041231.shef", Lines({"OLD"})}},
         {{"out_20041231.shef", Lines({"OLD", abcdDay1, pineDay1})},
          {"out_20050101.shef", Lines({"HEADER ONE", abcdDay2, pineDay2})}},
         "01/01/2005 01:00:00"},
        {"MidnightUnder24HourConvention",
         {AbcdStage},
         "('Abcd', 'Stage', '2004-12-31 23:00:00', 1.1),\n"
         "('Abcd', 'Stage', '2005-01-01 00:00:00', 1.2)",
         [](TIniRecord& record, TShefRec& options) {
             AroundMidnight(record, options);
             record.Use24Hour = true;
         },
         {},
         {{"out_20041231.shef", Lines({abcdDay1, ".A ABCD1 20041231 Z DH2400/DUE/HG 1.20"})}},
         "12/31/2004 24:00:00"},
        {"MetricUnits",
         {AbcdStage},
         "('Abcd', 'Stage', '2004-12-31 10:00:00', 1.23)",
         [](TIniRecord& record, TShefRec& options) {
             MorningOf31December(record, options);
             options.Metric = true;
         },
         {},
         {{"out.shef", Lines({".A ABCD1 20041231 Z DH1000/DUS/HG  1.23"})}},
         "12/31/2004 10:00:00"},
    };
}

class ShefARun : public ::testing::TestWithParam<TShefCaseParam> {};

TEST_P(ShefARun, WritesTheFiles) {
    ExpectCase(std::get<0>(GetParam()), std::get<1>(GetParam()), ".A");
}

INSTANTIATE_TEST_SUITE_P(Groups, ShefARun,
                         ::testing::Combine(AllBackends(), ::testing::ValuesIn(ACases())),
                         ShefCaseName);

} // namespace
