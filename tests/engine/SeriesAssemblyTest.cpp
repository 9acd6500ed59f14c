/*
 * Tests how series are assembled for export. TSlotFill places a stream's readings on the grid
 * given by a group's data interval and offset, between a start and a window stop, and fills slots
 * that get no row with the missing text. OnGrid decides whether a row lies on that grid.
 * TExportRun joins several series either into aligned records, one per time with fields split by a
 * separator, or into sequential records, one series after another with a label each, and returns a
 * last time. The SeriesAssembly fixture owns the engine, a sink attached in SetUp, the streams and
 * the collected records. Tests that build a run first store their group with PutGroup.
 */
#include "engine/Expdata.h"
#include "engine/ExportRun.h"
#include "engine/GroupSettings.h"
#include "engine/SlotFill.h"

#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Date prefix of every expected time on the test day; a clock time is appended to it.
const std::string Jan1 = "01/01/2004 ";

// Shared fixture: Assemble runs one assembly and keeps its output in the members for the test to
// inspect.
class SeriesAssembly : public ::testing::Test {
  protected:
    // Every test in the fixture collects status messages in sink unless it installs another sink.
    void SetUp() override { engine.Report().SetStatusSink(&sink); }

    // The records that the aligned or the sequential form makes of the series.
    TimeValue Assemble(bool aligned, const std::vector<TEntries>& series,
                       const std::string& separator = ",") {
        // Assemble may run more than once in one test, so old streams are released and the outputs
        // emptied first; the raw pointers in readings point into streams and are valid only until
        // the next call.
        streams.clear();
        std::vector<TSeriesStream*> readings;
        for (const TEntries& entries : series) {
            streams.push_back(EntryStream(entries));
            readings.push_back(streams.back().get());
        }
        // times, rows and labels stay parallel: entry i of each belongs to the i-th record the run
        // emitted.
        times.clear();
        rows.clear();
        labels.clear();
        // The views are copied into owned strings, so the collected records do not depend on the
        // storage the views point at.
        const TExportRun::TRecordSink record = [this](std::string_view time, std::string_view text,
                                                      std::string_view label) {
            times.emplace_back(time);
            rows.emplace_back(text);
            labels.emplace_back(label);
        };
        // A run of the group as the test put it.
        TExportRun& run = made.emplace(engine.GroupStore(), 0, engine.Queries(), engine.Report(),
                                       engine.Options());
        // Only the aligned form takes the separator; the sequential form labels each record
        // instead. Both return the time that tests compare as the run's last data time.
        return aligned ? run.AlignedRecords(readings, separator, record)
                       : run.SequentialRecords(readings, record);
    }

    TCollectingSink sink;
    TExpdata engine;
    // Held in an optional so each Assemble can build a new run in place after the test has stored
    // its group.
    std::optional<TExportRun> made;
    // Owns the streams handed to the run as raw pointers; they outlive the run so tests can check
    // afterwards that they were read to the end.
    std::vector<std::unique_ptr<TSeriesStream>> streams;
    // Time text of each emitted record.
    std::vector<std::string> times;
    std::vector<std::string> rows;
    std::vector<std::string> labels;
};

// Slots of missing records ---------------------------------------------------

struct TSlotCase {
    // Window stop as text; interval and offset are in seconds, and start defaults to midnight on
    // the test day.
    const char* stop;
    int32_t interval;
    int32_t offset;
    std::vector<std::string> slots;
    TimeValue start = At(2004, 1, 1, 0);
};

// Prints the window and grid of a failing case.
void PrintTo(const TSlotCase& c, std::ostream* os) {
    *os << J(c.start) << " to " << c.stop << ", " << c.interval << " + " << c.offset;
}

class SlotFill : public SeriesAssembly, public ::testing::WithParamInterface<TSlotCase> {};

// Each expected slot holds "-9999" and posts one "Added missing data" message, in slot order.
TEST_P(SlotFill, AddsTheGridInstantsAfterTheStartAndBeforeTheStop) {
    const TSlotCase& c = GetParam();
    TIniRecord group;
    group.Stop = c.stop;
    group.DataInterval = c.interval;
    group.DataOffset = c.offset;
    group.AddMissingRecords = true;
    group.MissingData = "-9999";
    // An empty input stream, so every slot the grid yields comes out as a missing record.
    TFixedStream none({});
    // The window stop is computed from the group's Stop, the current time and the group's 24-hour
    // setting; as the cases show, a slot exactly at the stop is not emitted.
    TSlotFill slots(engine.Report(), none, {1, "A", "Stage"}, group, c.start,
                    WindowStop(group, CurrentTime(), group.Use24Hour));
    const TEntries entries = Drain(slots);
    std::vector<std::string> messages;
    TEntries expected;
    for (const std::string& slot : c.slots) {
        expected.emplace_back(slot, "-9999");
        messages.push_back("Added missing data for \"A.Stage\" at \"" + slot + "\", -9999");
    }
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(sink.Messages, messages);
}

// Worked grids: interval 3600 with offset 900 puts slots at hh:15. Starting at 00:00 with stop
// 02:00 gives 00:15 and 01:15. A start of 02:15 is itself on the grid, so the first slot is 03:15,
// and a start of 02:20 also moves on to 03:15. Offset 5400 reduces to 1800 (hh:30), offset -900
// acts as 2700 (hh:45), and interval -3600 spans an hour. With interval 0 there is no grid and no
// slot.
INSTANTIATE_TEST_SUITE_P(
    Slots, SlotFill,
    ::testing::Values(
        // A slot at the stop belongs to the next window.
        TSlotCase{"01/01/2004 03:00:00", 3600, 0, {Jan1 + "01:00:00", Jan1 + "02:00:00"}},
        TSlotCase{"01/01/2004 03:30:00",
                  3600,
                  0,
                  {Jan1 + "01:00:00", Jan1 + "02:00:00", Jan1 + "03:00:00"}},
        // The slots lie on the grid of the interval and the offset: the first
        // is the first grid instant after the start.
        TSlotCase{"01/01/2004 02:00:00", 3600, 900, {Jan1 + "00:15:00", Jan1 + "01:15:00"}},
        // A start on the grid (the last data time of the run before) is not
        // a slot again; one off the grid goes on to the next grid instant.
        TSlotCase{"01/01/2004 05:00:00",
                  3600,
                  900,
                  {Jan1 + "03:15:00", Jan1 + "04:15:00"},
                  At(2004, 1, 1, 2, 15)},
        TSlotCase{"01/01/2004 05:00:00",
                  3600,
                  900,
                  {Jan1 + "03:15:00", Jan1 + "04:15:00"},
                  At(2004, 1, 1, 2, 20)},
        TSlotCase{"01/01/2004 04:15:00", 3600, 900, {Jan1 + "03:15:00"}, At(2004, 1, 1, 2, 15)},
        // An offset beyond the interval, or below 0, is the same grid.
        TSlotCase{"01/01/2004 03:00:00",
                  3600,
                  5400,
                  {Jan1 + "00:30:00", Jan1 + "01:30:00", Jan1 + "02:30:00"}},
        TSlotCase{"01/01/2004 02:00:00", 3600, -900, {Jan1 + "00:45:00", Jan1 + "01:45:00"}},
        // A data interval below 0 spans as much as its magnitude.
        TSlotCase{"01/01/2004 02:00:00", -3600, 0, {Jan1 + "01:00:00"}},
        // A stop at or before the first grid instant leaves no slot.
        TSlotCase{"01/01/2004 01:00:00", 3600, 0, {}},
        TSlotCase{"01/01/2003 00:00:00", 3600, 0, {}},
        // Without a data interval there is no grid and no slot.
        TSlotCase{"01/01/2004 05:00:00", 0, 0, {}}));

// Grid of 900 s with offset 300 lies at :05, :20, :35 and :50. A start of 07:00 gives a first slot
// of 07:05, while 07:05 (on the grid) and 07:06 both give 07:20. The last slot before the midnight
// stop is 23:50.
TEST_F(SeriesAssembly, SlotsStartAtNextAlignedTime) {
    TIniRecord group;
    group.Stop = "01/02/2004 00:00:00";
    group.DataInterval = 900;
    group.DataOffset = 300;
    for (const TimeValue start : {At(2004, 1, 1, 7), At(2004, 1, 1, 7, 5), At(2004, 1, 1, 7, 6)}) {
        TFixedStream none({});
        TSlotFill slots(engine.Report(), none, {1, "A", "Stage"}, group, start,
                        WindowStop(group, CurrentTime(), group.Use24Hour));
        const TEntries entries = Drain(slots);
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.front().first, J(NextAlignedTime(start, 900, 300)));
        EXPECT_EQ(entries.back().first, Jan1 + "23:50:00");
    }
}

// The two slots 01:00 and 02:00 are still produced; only the "Added missing data" messages are
// held back from a Medium sink.
TEST_F(SeriesAssembly, SlotsArePostedOnlyAtHigh) {
    TCollectingSink medium(TDetailLevel::Medium);
    engine.Report().SetStatusSink(&medium);
    TIniRecord group;
    group.Stop = "01/01/2004 03:00:00";
    group.DataInterval = 3600;
    TFixedStream none({});
    TSlotFill slots(engine.Report(), none, {1, "A", "Stage"}, group, At(2004, 1, 1, 0),
                    WindowStop(group, CurrentTime(), group.Use24Hour));
    EXPECT_EQ(Drain(slots).size(), 2u);
    EXPECT_TRUE(medium.Messages.empty());
}

// Start 23:00 and stop 01:00 leave one slot at midnight, written as 24:00 of the earlier day; its
// value is empty because the group sets no missing text.
TEST_F(SeriesAssembly, SlotsPrintMidnightUnderTheGroupsConvention) {
    TIniRecord group;
    group.Stop = "01/01/2004 01:00:00";
    group.DataInterval = 3600;
    group.Use24Hour = true;
    TFixedStream none({});
    TSlotFill slots(engine.Report(), none, {1, "A", "Stage"}, group, At(2003, 12, 31, 23),
                    WindowStop(group, CurrentTime(), group.Use24Hour));
    EXPECT_EQ(Drain(slots), (TEntries{{"12/31/2003 24:00:00", ""}}));
}

// Intake --------------------------------------------------------------------

struct TIntakeCase {
    // rows are the stream's readings; expected holds every slot, with "M" where no row landed.
    const char* name;
    int32_t interval;
    int32_t offset;
    std::vector<std::pair<TimeValue, std::string>> rows;
    TEntries expected;
    std::vector<std::string> messages;
};

void PrintTo(const TIntakeCase& c, std::ostream* os) {
    *os << c.name;
}

// Fixture for the intake cases; each instance is given one TIntakeCase.
class SlotIntake : public SeriesAssembly, public ::testing::WithParamInterface<TIntakeCase> {};

// The rows, in time order, go into the slots of a group that adds missing records.
TEST_P(SlotIntake, PlacesEachRow) {
    const TIntakeCase& c = GetParam();
    TCollectingSink low(TDetailLevel::Low);
    engine.Report().SetStatusSink(&low);
    TIniRecord group;
    group.AddMissingRecords = true;
    group.DataInterval = c.interval;
    group.DataOffset = c.offset;
    group.MissingData = "M";
    group.Stop = "01/01/2004 03:00:00";
    std::vector<TReading> readings;
    for (const auto& [t, value] : c.rows)
        readings.push_back(Row(t, value));
    TFixedStream stream(readings);
    TSlotFill slots(engine.Report(), stream, {1, "A", "Stage"}, group, At(2004, 1, 1, 0),
                    WindowStop(group, CurrentTime(), group.Use24Hour));
    EXPECT_EQ(Drain(slots), c.expected);
    EXPECT_EQ(low.Messages, c.messages);
}

// A row lands only on a slot with exactly its time. 01:30 has no slot, 00:00 is the start and not
// a slot, and 03:00 is the stop, so each of these is reported and its slots stay "M". With offset
// 900 the slots are 00:15, 01:15 and 02:15; 01:15 takes "1" and 01:30 is reported.
INSTANTIATE_TEST_SUITE_P(
    Rows, SlotIntake,
    ::testing::Values(
        TIntakeCase{"SlotsTakeTheirValues",
                    3600,
                    0,
                    {{At(2004, 1, 1, 1), "1.00"}, {At(2004, 1, 1, 2), "2.00"}},
                    {{Jan1 + "01:00:00", "1.00"}, {Jan1 + "02:00:00", "2.00"}},
                    {}},
        TIntakeCase{"RowWithoutSlotIsReported",
                    3600,
                    0,
                    {{At(2004, 1, 1, 1, 30), "1.50"}},
                    {{Jan1 + "01:00:00", "M"}, {Jan1 + "02:00:00", "M"}},
                    {"Error data: 01/01/2004 01:30:00 - A.Stage - 1.50."}},
        TIntakeCase{"RowsBeforeTheFirstSlotAreReported",
                    3600,
                    0,
                    {{At(2004, 1, 1, 0), "0.00"}, {At(2004, 1, 1, 2), "2.00"}},
                    {{Jan1 + "01:00:00", "M"}, {Jan1 + "02:00:00", "2.00"}},
                    {"Error data: 01/01/2004 00:00:00 - A.Stage - 0.00."}},
        TIntakeCase{"RowAtTheStopHasNoSlot",
                    3600,
                    0,
                    {{At(2004, 1, 1, 3), "3.00"}},
                    {{Jan1 + "01:00:00", "M"}, {Jan1 + "02:00:00", "M"}},
                    {"Error data: 01/01/2004 03:00:00 - A.Stage - 3.00."}},
        // Of two rows of one time the slot keeps the later.
        TIntakeCase{"RepeatedTimeKeepsTheLastRow",
                    3600,
                    0,
                    {{At(2004, 1, 1, 1), "1.00"}, {At(2004, 1, 1, 1), "1.50"}},
                    {{Jan1 + "01:00:00", "1.50"}, {Jan1 + "02:00:00", "M"}},
                    {}},
        TIntakeCase{"OffsetGrid",
                    3600,
                    900,
                    {{At(2004, 1, 1, 1, 15), "1"}, {At(2004, 1, 1, 1, 30), "2"}},
                    {{Jan1 + "00:15:00", "M"}, {Jan1 + "01:15:00", "1"}, {Jan1 + "02:15:00", "M"}},
                    {"Error data: 01/01/2004 01:30:00 - A.Stage - 2."}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A slot tells the TIME_TAG of the row it took, so that a run knows the last
// row its series took.
TEST_F(SeriesAssembly, SlotsTellTheRowTheyTook) {
    TIniRecord group;
    group.AddMissingRecords = true;
    group.DataInterval = 3600;
    group.Stop = "01/01/2004 03:00:00";
    TFixedStream stream({Row(At(2004, 1, 1, 1), "1", "2004-01-01 01:00:00.5"),
                         Row(At(2004, 1, 1, 3), "3", "2004-01-01 03:00:00.5")});
    TSlotFill slots(engine.Report(), stream, {1, "A", "Stage"}, group, At(2004, 1, 1, 0),
                    WindowStop(group, CurrentTime(), group.Use24Hour));
    TReading reading;
    ASSERT_TRUE(slots.Next(reading));
    EXPECT_EQ(reading.key, "2004-01-01 01:00:00.5");
    ASSERT_TRUE(slots.Next(reading));
    EXPECT_EQ(reading.key, "");
    EXPECT_FALSE(slots.Next(reading));
    EXPECT_EQ(slots.Count(), 2);
}

// One grid check: interval and offset in seconds, a row time, and whether OnGrid should accept it.
struct TGridCase {
    int32_t interval;
    int32_t offset;
    TimeValue t;
    bool onGrid;
};

// Without missing records, a group with a data interval takes only the rows
// on its grid.
TEST(Intake, RowsOffTheGridAreDropped) {
    // 10:15 is on the hourly grid shifted by 900 s and 10:30 is not. An interval of -3600 uses an
    // hourly grid, and with interval 0 even a time with 7 seconds passes.
    const TGridCase cases[] = {
        {3600, 900, At(2004, 1, 1, 10, 15), true},
        {3600, 900, At(2004, 1, 1, 10, 30), false},
        {3600, 0, At(2004, 1, 1, 10), true},
        // A data interval below 0 keeps the grid of its size.
        {-3600, 0, At(2004, 1, 1, 10), true},
        {-3600, 0, At(2004, 1, 1, 10, 30), false},
        // Without a data interval every row is taken.
        {0, 0, At(2004, 1, 1, 10, 0, 7), true},
    };
    for (const TGridCase& c : cases) {
        TIniRecord group;
        group.DataInterval = c.interval;
        group.DataOffset = c.offset;
        // On failure, prints the time and grid of the failing case, since the loop runs them all
        // in one test.
        EXPECT_EQ(OnGrid(c.t, group), c.onGrid) << J(c.t) << " " << c.interval << "+" << c.offset;
    }
}

// Aligned records ----------------------------------------------------------

struct TAlignCase {
    // last is the expected text of the time the run returns; times and rows are the expected
    // parallel record output.
    const char* name;
    int32_t interval;
    const char* missing;
    const char* separator;
    std::vector<TEntries> series;
    std::vector<std::string> times;
    std::vector<std::string> rows;
    std::string last;
};

void PrintTo(const TAlignCase& c, std::ostream* os) {
    *os << c.name;
}

class Aligned : public SeriesAssembly, public ::testing::WithParamInterface<TAlignCase> {};

// The group's window is the same for every case; only the interval, missing text, separator and
// series vary.
TEST_P(Aligned, BuildsOneRecordPerTime) {
    const TAlignCase& c = GetParam();
    TIniRecord group;
    group.AlignData = true;
    group.DataInterval = c.interval;
    group.MissingData = c.missing;
    group.Start = "01/01/2004 00:00:00";
    group.Stop = "01/01/2004 12:00:00";
    PutGroup(engine, group, AsciiDefaults(), {});
    const TimeValue last = Assemble(true, c.series, c.separator);
    EXPECT_EQ(times, c.times);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(J(last), c.last);
    // Every reading went into a record.
    if (c.interval == 0) {
        for (const auto& stream : streams) {
            TReading reading;
            EXPECT_FALSE(stream->Next(reading));
        }
    }
}

const std::string T1000 = Jan1 + "10:00:00";
const std::string T1005 = Jan1 + "10:05:00";
const std::string T1100 = Jan1 + "11:00:00";

// With an interval, a series that lacks a time gets the missing text ("-9999,2.0"). In the three
// cases where the first field is empty, the record begins with one extra separator (",,2.0",
// "\t\t\t7", "\t\t5\t8"). With interval 0 an absent value is an empty field, not "M", each time
// appears once, and repeated times in one series make separate records. The value at 10:00:05
// lands in no record, while the 10:00 record still appears. A blank separator is used as given.
INSTANTIATE_TEST_SUITE_P(
    Records, Aligned,
    ::testing::Values(
        TAlignCase{"IntervalWithMissingText",
                   3600,
                   "-9999",
                   ",",
                   {TEntries{{T1000, "1.0"}}, TEntries{{T1000, "2.0"}, {T1100, "2.0"}}},
                   {T1000, T1100},
                   {"1.0,2.0", "-9999,2.0"},
                   T1100},
        TAlignCase{"IntervalWithEmptyMissingText",
                   3600,
                   "",
                   ",",
                   {TEntries{{T1000, "1.0"}}, TEntries{{T1000, "2.0"}, {T1100, "2.0"}}},
                   {T1000, T1100},
                   {"1.0,2.0", ",,2.0"},
                   T1100},
        // A first time a few seconds after a grid instant starts at that instant.
        TAlignCase{"IntervalStartsOnTheGrid",
                   3600,
                   "M",
                   ";",
                   {TEntries{}, TEntries{{Jan1 + "10:00:05", "2.0"}, {T1100, "3.0"}}},
                   {T1000, T1100},
                   {"M;M", "M;3.0"},
                   T1100},
        TAlignCase{"MergeTakesEachTimeOnce",
                   0,
                   "M",
                   ",",
                   {TEntries{{T1000, "1.0"}, {T1005, "1.1"}}, TEntries{{T1005, "2.0"}}},
                   {T1000, T1005},
                   {"1.0,", "1.1,2.0"},
                   T1005},
        TAlignCase{"MergeLeadingEmptyField",
                   0,
                   "M",
                   ",",
                   {TEntries{{T1000, "1.0"}}, TEntries{{T1000, "2.0"}, {T1005, "2.1"}}},
                   {T1000, T1005},
                   {"1.0,2.0", ",,2.1"},
                   T1005},
        TAlignCase{"MergeOfThreeWithAnEmptySeries",
                   0,
                   "M",
                   "\t",
                   {TEntries{}, TEntries{{T1005, "5"}}, TEntries{{T1000, "7"}, {T1005, "8"}}},
                   {T1000, T1005},
                   {"\t\t\t7", "\t\t5\t8"},
                   T1005},
        // Two rows of one time in one series give two records.
        TAlignCase{"MergeKeepsRepeatedTimes",
                   0,
                   "M",
                   ",",
                   {TEntries{{T1000, "1"}, {T1000, "2"}}, TEntries{{T1000, "9"}}},
                   {T1000, T1000},
                   {"1,9", "2,"},
                   T1000},
        TAlignCase{"MergeBlankSeparator",
                   0,
                   "M",
                   "   ",
                   {TEntries{{T1005, "1"}}, TEntries{{T1000, "2"}}},
                   {T1000, T1005},
                   {"      2", "1   "},
                   T1005}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// start is the group's Start text; expected is the time an empty assembly should return for it.
struct TNoRecordCase {
    const char* start;
    int32_t interval;
    TimeValue expected;
};

void PrintTo(const TNoRecordCase& c, std::ostream* os) {
    *os << c.start;
}

// Fixture for the empty-series cases; each instance is given one TNoRecordCase.
class NoRecord : public SeriesAssembly, public ::testing::WithParamInterface<TNoRecordCase> {};

// With two empty series neither form emits a record; both return the start, or 0 when the start
// text is "Yesterday".
TEST_P(NoRecord, GivesTheStartWhenItIsADateTime) {
    const TNoRecordCase& c = GetParam();
    TIniRecord group;
    group.AlignData = true;
    group.DataInterval = c.interval;
    group.Start = c.start;
    group.Stop = "01/01/2004 00:00:00";
    PutGroup(engine, group, AsciiDefaults(), {});
    EXPECT_EQ(Assemble(true, {{}, {}}), c.expected);
    EXPECT_TRUE(times.empty());
    EXPECT_EQ(Assemble(false, {{}, {}}), c.expected);
    EXPECT_TRUE(times.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Starts, NoRecord,
    ::testing::Values(TNoRecordCase{"01/01/2004 00:00:00", 0, At(2004, 1, 1, 0)},
                      TNoRecordCase{"Yesterday", 0, 0},
                      TNoRecordCase{"12/30/2003 06:00:00", 3600, At(2003, 12, 30, 6)}));

// Three readings at three distinct times make three records, and the pump set on the report ran
// three times.
TEST_F(SeriesAssembly, MergeLetsTheUserInterfaceInBetweenPasses) {
    TIniRecord group;
    group.AlignData = true;
    group.Stop = "NOW";
    PutGroup(engine, group, AsciiDefaults(), {});
    int passes = 0;
    engine.Report().SetMessagePump([&] { ++passes; });
    Assemble(true, {{{T1000, "1"}, {T1005, "2"}, {T1100, "3"}}});
    EXPECT_EQ(passes, 3);
}

// Two runs of an hourly group with a data offset of 15 minutes and missing
// records, the second from the last data time of the first: each reading
// goes into one record of one run.
TEST_F(SeriesAssembly, RunAfterRunTakesEachReadingOnce) {
    // First run: start 00:00, stop 03:15. The slot at the stop belongs to the next window, so
    // records run 00:15 to 02:15 and 02:15 becomes the next start. The second run, up to 06:00,
    // then takes 03:15, 04:15 and 05:15.
    TIniRecord group;
    group.AlignData = true;
    group.AddMissingRecords = true;
    group.DataInterval = 3600;
    group.DataOffset = 900;
    group.MissingData = "M";
    group.Start = "01/01/2004 00:00:00";
    std::vector<std::string> written;
    for (const char* stop : {"01/01/2004 03:15:00", "01/01/2004 06:00:00"}) {
        group.Stop = stop;
        PutGroup(engine, group, AsciiDefaults(), {});
        // The rows of the window after the start up to the stop, included.
        std::vector<TReading> readings;
        for (int hour = 0; hour < 6; ++hour) {
            const TimeValue t = At(2004, 1, 1, hour, 15);
            // The rows a query of the window would return: after the start, and up to and
            // including the stop.
            if (t > ScanTime(group.Start) && t <= ScanTime(group.Stop))
                readings.push_back(Row(t, std::to_string(hour)));
        }
        TFixedStream rowStream(readings);
        // The slot fill starts from the group's current Start, so the second run begins after the
        // first run's last data time.
        TSlotFill slots(engine.Report(), rowStream, {1, "A", "Stage"}, group, ScanTime(group.Start),
                        WindowStop(group, CurrentTime(), group.Use24Hour));
        TExportRun pass(engine.GroupStore(), 0, engine.Queries(), engine.Report(),
                        engine.Options());
        const TimeValue last = pass.AlignedRecords(
            {&slots}, ",", [&](std::string_view time, std::string_view text, std::string_view) {
                written.push_back(std::string(time) + "=" + std::string(text));
            });
        // The returned last time becomes the next run's Start.
        group.Start = J(last);
    }
    EXPECT_EQ(written, (std::vector<std::string>{Jan1 + "00:15:00=0", Jan1 + "01:15:00=1",
                                                 Jan1 + "02:15:00=2", Jan1 + "03:15:00=3",
                                                 Jan1 + "04:15:00=4", Jan1 + "05:15:00=5"}));
    EXPECT_EQ(group.Start, Jan1 + "05:15:00");
}

// Sequential records -------------------------------------------------------

TEST_F(SeriesAssembly, SequentialRecordsGoSensorAfterSensor) {
    // Three sensors in one group; the middle series is empty and yields no record, so no B.Rain
    // label appears.
    TIniRecord group;
    group.Start = "01/01/2004 00:00:00";
    TASCIIRec options = AsciiDefaults();
    PutGroup(engine, group, options, {{1, "A", "Stage"}, {2, "B", "Rain"}, {3, "C", "Flow"}});
    int pumped = 0;
    engine.Report().SetMessagePump([&] { ++pumped; });

    // Records come series by series, each in its own time order, so 10:00 appears again once the
    // C.Flow records start.
    const TimeValue last = Assemble(
        false,
        {{{T1000, "1"}, {T1005, "2"}, {Jan1 + "11:30:00", "3"}}, {}, {{T1000, "4"}, {T1100, "5"}}});

    EXPECT_EQ(times, (std::vector<std::string>{T1000, T1005, Jan1 + "11:30:00", T1000, T1100}));
    EXPECT_EQ(rows, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(labels,
              (std::vector<std::string>{"A.Stage", "A.Stage", "A.Stage", "C.Flow", "C.Flow"}));
    // The earliest of the last times: C.Flow ends at 11:00.
    EXPECT_EQ(last, At(2004, 1, 1, 11));
    // Three pumps for three series, not one per record: five records were emitted.
    EXPECT_EQ(pumped, 3);
}

} // namespace
