// .E groups exported from SQLite and PostgreSQL, whole output files compared.

#include "tests/shef/ShefRunSupport.h"

namespace {

const TSiteRec AbcdStage{1, "Abcd", "Stage"};
const TSiteRec AbcdRain{1, "Abcd", "Rain"};
const TSiteRec PineStage{2, "Pine", "Stage"};

// Hourly from 12:00 to 14:30 on 31 December 2004: the slots 13:00 and 14:00.
void HourlyTo1430(TIniRecord& record, TShefRec&) {
    record.Start = "12/31/2004 12:00:00";
    record.Stop = "12/31/2004 14:30:00";
    record.DataInterval = 3600;
}

// Stage at 13:00 and Rain at 14:00.
const char* const StageAndRainRows = "('Abcd', 'Stage', '2004-12-31 13:00:00', 1.5),\n"
                                     "('Abcd', 'Rain', '2004-12-31 14:00:00', 0.25)";

std::vector<TShefCase> ECases() {
    const std::string stageLine = ".E ABCD1 041231 Z DH1300/DUE/HG/DIH1/1.50/M";
    const std::string rainLine = ".E ABCD1 041231 Z DH1300/DUE/PC/DIH1/M/0.25";
    return {
        // Slots 13:00 to 15:00, the grid instants before the stop.
        {"HourlyWithMissingSlots",
         {AbcdStage},
         "('Abcd', 'Stage', '2004-12-31 13:00:00', 1.234),\n"
         "('Abcd', 'Stage', '2004-12-31 15:00:00', 1.25)",
         [](TIniRecord& record, TShefRec&) {
             record.Start = "12/31/2004 12:00:00";
             record.Stop = "12/31/2004 15:30:00";
             record.DataInterval = 3600;
         },
         {},
         {{"out.shef", Lines({".E ABCD1 041231 Z DH1300/DUE/HG/DIH1/1.23/M/1.25"})}},
         "12/31/2004 15:00:00"},
        {"QuarterHourlyWithMissingSlots",
         {AbcdRain},
         "('Abcd', 'Rain', '2004-12-31 12:15:00', 0.5),\n"
         "('Abcd', 'Rain', '2004-12-31 13:00:00', 0.75)",
         [](TIniRecord& record, TShefRec&) {
             record.Start = "12/31/2004 12:00:00";
             record.Stop = "12/31/2004 13:10:00";
             record.DataInterval = 900;
         },
         {},
         {{"out.shef", Lines({".E ABCD1 041231 Z DH1215/DUE/PC/DIN15/0.50/M/M/0.75"})}},
         "12/31/2004 13:00:00"},
        // Abcd has no zone of its own and takes the group's; Pine's Stage has
        // no element code and is written with its name, upper-cased.
        {"GroupZoneSiteZoneAndSensorName",
         {AbcdStage, PineStage},
         "('Abcd', 'Stage', '2004-12-31 13:00:00', 1.5),\n"
         "('Pine', 'Stage', '2004-12-31 14:00:00', 2.3)",
         [](TIniRecord& record, TShefRec& options) {
             HourlyTo1430(record, options);
             options.TimeZone = "E";
         },
         {},
         {{"out.shef", Lines({".E ABCD1 041231 E DH1300/DUE/HG/DIH1/1.50/M",
                              ".E PINE 041231 PST DH1300/DUE/STAGE/DIH1/M/2.3"})}},
         "12/31/2004 14:00:00"},
        {"MetricUnits",
         {AbcdStage},
         "('Abcd', 'Stage', '2004-12-31 13:00:00', 1.5)",
         [](TIniRecord& record, TShefRec& options) {
             HourlyTo1430(record, options);
             options.Metric = true;
         },
         {},
         {{"out.shef", Lines({".E ABCD1 041231 Z DH1300/DUS/HG/DIH1/1.50/M"})}},
         "12/31/2004 13:00:00"},
        // The first slot, midnight, is 24:00 of 30 December for the file name
        // and the stored start, but the message gives the calendar's date.
        {"MidnightUnder24HourConvention",
         {AbcdStage},
         "('Abcd', 'Stage', '2004-12-31 00:00:00', 1.5)",
         [](TIniRecord& record, TShefRec&) {
             record.Start = "12/30/2004 23:00:00";
             record.Stop = "12/31/2004 00:30:00";
             record.DataInterval = 3600;
             record.Use24Hour = true;
             record.OutputFile = "out_yyyymmdd.shef";
         },
         {},
         {{"out_20041230.shef", Lines({".E ABCD1 041231 Z DH0000/DUE/HG/DIH1/1.50"})}},
         "12/30/2004 24:00:00"},
        {"TwoSiteSensorsInOneFile",
         {AbcdStage, AbcdRain},
         StageAndRainRows,
         HourlyTo1430,
         {},
         {{"out.shef", Lines({stageLine, rainLine})}},
         "12/31/2004 14:00:00"},
        {"CustomHeaderInFrontOfANewFile",
         {AbcdStage, AbcdRain},
         StageAndRainRows,
         [](TIniRecord& record, TShefRec& options) {
             HourlyTo1430(record, options);
             options.CustomHeader = true;
             options.CustomText1 = "HEADER ONE";
             options.CustomText2 = "HEADER TWO";
         },
         {},
         {{"out.shef", Lines({"HEADER ONE", "HEADER TWO", stageLine, rainLine})}},
         "12/31/2004 14:00:00"},
        {"NoCustomHeaderInAnExistingFile",
         {AbcdStage, AbcdRain},
         StageAndRainRows,
         [](TIniRecord& record, TShefRec& options) {
             HourlyTo1430(record, options);
             record.AppendFile = true;
             options.CustomHeader = true;
             options.CustomText1 = "HEADER ONE";
         },
         {{"out.shef", Lines({"EARLIER"})}},
         {{"out.shef", Lines({"EARLIER", stageLine, rainLine})}},
         "12/31/2004 14:00:00"},
        // An existing file that is replaced did exist: it gets no header.
        {"ReplacedFileWithoutCustomHeader",
         {AbcdStage, AbcdRain},
         StageAndRainRows,
         [](TIniRecord& record, TShefRec& options) {
             HourlyTo1430(record, options);
             options.CustomHeader = true;
             options.CustomText1 = "HEADER ONE";
         },
         {{"out.shef", Lines({"EARLIER"})}},
         {{"out.shef", Lines({stageLine, rainLine})}},
         "12/31/2004 14:00:00"},
        // 1152 quarter-hour slots from 00:15 on 31 December to 00:00 on 12
        // January, the last grid instant before the stop at 00:15. The first line's head ".E ABCD1
        // 041231 Z DH0015/DUE/HG/DIN15"
        // has 37 characters; "/1.50" and 478 "/M" make 998, and slot 480's
        // "/2.25" would pass 1000. ".E1 /2.25" and 495 "/M" make 999; the
        // remaining 176 "/M" and slot 1152's "/3.50" go to ".E2".
        {"LongSeriesContinued",
         {AbcdStage},
         "('Abcd', 'Stage', '2004-12-31 00:15:00', 1.5),\n"
         "('Abcd', 'Stage', '2005-01-05 00:00:00', 2.25),\n"
         "('Abcd', 'Stage', '2005-01-12 00:00:00', 3.5)",
         [](TIniRecord& record, TShefRec&) {
             record.Start = "12/31/2004 00:00:00";
             record.Stop = "01/12/2005 00:15:00";
             record.DataInterval = 900;
         },
         {},
         {{"out.shef",
           Lines({".E ABCD1 041231 Z DH0015/DUE/HG/DIN15/1.50" + Repeat("/M", 478),
                  ".E1 /2.25" + Repeat("/M", 495), ".E2 " + Repeat("/M", 176) + "/3.50"})}},
         "01/12/2005 00:00:00"},
        // Only ".A" exactly makes .A messages.
        {"LowerCaseFormatMakesE",
         {AbcdStage},
         "('Abcd', 'Stage', '2004-12-31 13:00:00', 1.5)",
         [](TIniRecord& record, TShefRec& options) {
             HourlyTo1430(record, options);
             options.SHEFFormat = ".a";
         },
         {},
         {{"out.shef", Lines({stageLine})}},
         "12/31/2004 13:00:00"},
    };
}

class ShefERun : public ::testing::TestWithParam<TShefCaseParam> {};

TEST_P(ShefERun, WritesTheFiles) {
    ExpectCase(std::get<0>(GetParam()), std::get<1>(GetParam()), ".E");
}

INSTANTIATE_TEST_SUITE_P(Groups, ShefERun,
                         ::testing::Combine(AllBackends(), ::testing::ValuesIn(ECases())),
                         ShefCaseName);

} // namespace
