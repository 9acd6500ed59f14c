/*
 * Checks that TSecondaryRepair fills gaps in a primary series from a secondary one and posts the
 * expected status messages. Each case builds two fixed streams from entry lists, gives them with
 * the engine's report and a missing-value marker to the repair, and drains the merged series. Its
 * messages are collected by a sink set on the report before the run. The same merge is then
 * repeated on a fresh engine with a Medium-level sink, to show that the result is unchanged and
 * that nothing is posted below High. A last test checks that times found in only one series come
 * out in time order.
 */
#include "engine/Expdata.h"
#include "engine/SecondaryRepair.h"
#include "engine/SeriesStream.h"

#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Five hourly times of one day; entries of the two series pair by these times, not by their
// position in the list.
const std::string T1 = "01/05/2004 01:00:00";
const std::string T2 = "01/05/2004 02:00:00";
const std::string T3 = "01/05/2004 03:00:00";
const std::string T4 = "01/05/2004 04:00:00";
const std::string T5 = "01/05/2004 05:00:00";

// One merge scenario: name becomes the generated test's name, missing is the marker text that
// marks an absent value, merged and messages are the expected output, and an empty messages list
// means the case posts nothing.
struct TMergeCase {
    const char* name;
    const char* missing;
    TEntries primary;
    TEntries secondary;
    TEntries merged;
    std::vector<std::string> messages;
};

// Lets gtest print a failing parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const TMergeCase& c, std::ostream* os) {
    *os << c.name;
}

// The primary entries repaired with the secondary ones, as a run reads them.
TEntries Repaired(TExpdata& engine, const TEntries& primary, const TEntries& secondary,
                  const std::string& missing) {
    // The repair reads the two streams it is given, so both stay alive in this frame until Drain
    // has taken every entry out of it.
    const std::unique_ptr<TFixedStream> primaryReadings = EntryStream(primary);
    const std::unique_ptr<TFixedStream> secondaryReadings = EntryStream(secondary);
    TSecondaryRepair repaired(engine.Report(), *primaryReadings, *secondaryReadings, missing);
    return Drain(repaired);
}

// Stateless parameterized fixture; each instance gets one TMergeCase.
class MergeSecondary : public ::testing::TestWithParam<TMergeCase> {};

// Pairing rules shown by the cases: entries pair by time value, a time found only in the secondary
// counts as a missing primary value, and a time found only in the primary stays as it is. Repeated
// times pair in order, so the second T1 of the primary and the second T2 of the secondary are left
// unpaired. "01/04/2004 24:00:00" matches "01/05/2004 00:00:00", but the primary's text is kept.
TEST_P(MergeSecondary, RepairsThePrimarySeries) {
    const TMergeCase& c = GetParam();
    // The sink is set before the merge runs, because messages are posted while the repair is
    // drained, not when it is constructed.
    TCollectingSink sink;
    TExpdata engine;
    engine.Report().SetStatusSink(&sink);
    EXPECT_EQ(Repaired(engine, c.primary, c.secondary, c.missing), c.merged);
    EXPECT_EQ(sink.Messages, c.messages);

    // Below High the same merge posts nothing.
    TCollectingSink medium(TDetailLevel::Medium);
    // A separate engine, so the first sink cannot receive anything from the second run.
    TExpdata quiet;
    quiet.Report().SetStatusSink(&medium);
    // The detail level changes only what is posted, never the merged values.
    EXPECT_EQ(Repaired(quiet, c.primary, c.secondary, c.missing), c.merged);
    EXPECT_TRUE(medium.Messages.empty());
}

// Value rules: a missing primary value takes the secondary's, and a negative primary takes the
// secondary's. When both are given, the smaller number wins (5.05 over 5.10, -2.00 over -1.00),
// and a parsed number beats text that does not parse ("n/a" loses to " 7.5e0"). With decimal
// commas neither value parses, and the primary is kept. 0.1 and 0.100000001 round to the same
// float, so neither is smaller and the primary keeps its own text. Identical pairs post nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeSecondary,
    ::testing::Values(
        TMergeCase{"PrimaryMissing",
                   "-9999",
                   {{T1, "-9999"}},
                   {{T1, "4.20"}},
                   {{T1, "4.20"}},
                   {"Primary value at \"" + T1 + "\" is missing, using secondary value - 4.20"}},
        TMergeCase{
            "SecondaryMissing", "-9999", {{T1, "4.20"}}, {{T1, "-9999"}}, {{T1, "4.20"}}, {}},
        TMergeCase{"BothMissing", "-9999", {{T1, "-9999"}}, {{T1, "-9999"}}, {{T1, "-9999"}}, {}},
        TMergeCase{
            "PrimaryNegative",
            "-9999",
            {{T1, "-1.00"}},
            {{T1, "3.00"}},
            {{T1, "3.00"}},
            {"Primary value at \"" + T1 + "\" is negative - -1.00, using secondary value - 3.00"}},
        TMergeCase{"BothNegativeSmallerWins",
                   "-9999",
                   {{T1, "-1.00"}},
                   {{T1, "-2.00"}},
                   {{T1, "-2.00"}},
                   {"Both values positive. Primary value at \"" + T1 +
                    "\" is - -1.00 , secondary value - -2.00"}},
        TMergeCase{"SmallerSecondaryWins",
                   "-9999",
                   {{T1, "5.10"}},
                   {{T1, "5.05"}},
                   {{T1, "5.05"}},
                   {"Both values positive. Primary value at \"" + T1 +
                    "\" is - 5.10 , secondary value - 5.05"}},
        TMergeCase{"SmallerPrimaryStays",
                   "-9999",
                   {{T1, "5.05"}},
                   {{T1, "5.10"}},
                   {{T1, "5.05"}},
                   {"Both values positive. Primary value at \"" + T1 +
                    "\" is - 5.05 , secondary value - 5.10"}},
        TMergeCase{"NotANumberLoses",
                   "-9999",
                   {{T1, "5.10"}},
                   {{T1, "x.y"}},
                   {{T1, "5.10"}},
                   {"Both values positive. Primary value at \"" + T1 +
                    "\" is - 5.10 , secondary value - x.y"}},
        TMergeCase{"NumberBeatsNotANumber",
                   "-9999",
                   {{T1, "n/a"}},
                   {{T1, " 7.5e0"}},
                   {{T1, " 7.5e0"}},
                   {"Both values positive. Primary value at \"" + T1 +
                    "\" is - n/a , secondary value -  7.5e0"}},
        TMergeCase{"DecimalCommaKeepsTheBase",
                   "-9999",
                   {{T1, "5,10"}},
                   {{T1, "5,05"}},
                   {{T1, "5,10"}},
                   {"Both values positive. Primary value at \"" + T1 +
                    "\" is - 5,10 , secondary value - 5,05"}},
        // Equal in single precision: the base keeps its own text.
        TMergeCase{"EqualInSinglePrecision",
                   "-9999",
                   {{T1, "0.1"}},
                   {{T1, "0.100000001"}},
                   {{T1, "0.1"}},
                   {"Both values positive. Primary value at \"" + T1 +
                    "\" is - 0.1 , secondary value - 0.100000001"}},
        TMergeCase{"ShefMissingMarker",
                   "M",
                   {{T1, "M"}},
                   {{T1, "7.5"}},
                   {{T1, "7.5"}},
                   {"Primary value at \"" + T1 + "\" is missing, using secondary value - 7.5"}},
        TMergeCase{"IdenticalValues",
                   "-9999",
                   {{T1, "1.00"}, {T2, "-3.00"}},
                   {{T1, "1.00"}, {T2, "-3.00"}},
                   {{T1, "1.00"}, {T2, "-3.00"}},
                   {}},
        TMergeCase{"LongerPrimaryKeepsItsTail",
                   "-9999",
                   {{T1, "-9999"}, {T2, "2.0"}, {T3, "-9999"}},
                   {{T1, "1.0"}},
                   {{T1, "1.0"}, {T2, "2.0"}, {T3, "-9999"}},
                   {"Primary value at \"" + T1 + "\" is missing, using secondary value - 1.0"}},
        // Entries pair by time: a time of the secondary alone is a missing
        // primary value, one of the primary alone stays as it is.
        TMergeCase{"LongerSecondaryAddsItsTimes",
                   "-9999",
                   {{T1, "1.0"}, {T2, "-2.0"}, {T3, "3.0"}},
                   {{T1, "-9999"}, {T2, "-9999"}, {T3, "-1.0"}, {T4, "4.0"}, {T5, "-9999"}},
                   {{T1, "1.0"}, {T2, "-2.0"}, {T3, "-1.0"}, {T4, "4.0"}, {T5, "-9999"}},
                   {"Both values positive. Primary value at \"" + T3 +
                        "\" is - 3.0 , secondary value - -1.0",
                    "Primary value at \"" + T4 + "\" is missing, using secondary value - 4.0"}},
        TMergeCase{"LongerSecondaryComparesWithThePrimaryAsBase",
                   "-9999",
                   {{T1, "1.0"}},
                   {{T1, "2.0"}, {T2, "5.0"}},
                   {{T1, "1.0"}, {T2, "5.0"}},
                   {"Both values positive. Primary value at \"" + T1 +
                        "\" is - 1.0 , secondary value - 2.0",
                    "Primary value at \"" + T2 + "\" is missing, using secondary value - 5.0"}},
        TMergeCase{
            "PairsByTimeNotByPosition",
            "-9999",
            {{T1, "1"}, {T3, "3"}},
            {{T1, "9"}, {T2, "2"}, {T3, "9"}},
            {{T1, "1"}, {T2, "2"}, {T3, "3"}},
            {"Both values positive. Primary value at \"" + T1 + "\" is - 1 , secondary value - 9",
             "Primary value at \"" + T2 + "\" is missing, using secondary value - 2",
             "Both values positive. Primary value at \"" + T3 + "\" is - 3 , secondary value - 9"}},
        TMergeCase{"PrimaryOnlyTimesStay",
                   "-9999",
                   {{T1, "1"}, {T2, "-9999"}, {T3, "3"}, {T5, "5"}},
                   {{T2, "2"}, {T4, "4"}},
                   {{T1, "1"}, {T2, "2"}, {T3, "3"}, {T4, "4"}, {T5, "5"}},
                   {"Primary value at \"" + T2 + "\" is missing, using secondary value - 2",
                    "Primary value at \"" + T4 + "\" is missing, using secondary value - 4"}},
        TMergeCase{"SecondaryBeforeAndAfterThePrimary",
                   "-9999",
                   {{T3, "3"}},
                   {{T1, "1"}, {T2, "-9999"}, {T4, "4"}},
                   {{T1, "1"}, {T2, "-9999"}, {T3, "3"}, {T4, "4"}},
                   {"Primary value at \"" + T1 + "\" is missing, using secondary value - 1",
                    "Primary value at \"" + T4 + "\" is missing, using secondary value - 4"}},
        TMergeCase{"EmptyPrimaryTakesTheSecondary",
                   "M",
                   {},
                   {{T1, "1"}, {T2, "M"}},
                   {{T1, "1"}, {T2, "M"}},
                   {"Primary value at \"" + T1 + "\" is missing, using secondary value - 1"}},
        TMergeCase{"EmptySecondaryChangesNothing", "M", {{T1, "M"}}, {}, {{T1, "M"}}, {}},
        // Repeated times pair in their order; a repetition of one series
        // alone is kept.
        TMergeCase{"RepeatedTimesPairInOrder",
                   "-9999",
                   {{T1, "-9999"}, {T1, "5"}, {T2, "2"}},
                   {{T1, "1"}, {T2, "2"}, {T2, "7"}},
                   {{T1, "1"}, {T1, "5"}, {T2, "2"}, {T2, "7"}},
                   {"Primary value at \"" + T1 + "\" is missing, using secondary value - 1",
                    "Primary value at \"" + T2 + "\" is missing, using secondary value - 7"}},
        // Times are compared by value: midnight under the 24-hour convention
        // is the same time as 00:00:00 of the next day.
        TMergeCase{"SameTimeInOtherWords",
                   "-9999",
                   {{"01/04/2004 24:00:00", "-9999"}, {T1, "1"}},
                   {{"01/05/2004 00:00:00", "4"}, {T1, "1"}},
                   {{"01/04/2004 24:00:00", "4"}, {T1, "1"}},
                   {"Primary value at \"01/04/2004 24:00:00\" is missing, using secondary "
                    "value - 4"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The repaired series takes the times of both in time order.
TEST(MergeSecondaryState, MergedSeriesHoldsBothInTimeOrder) {
    // No sink is set here, so only the merged entries are checked.
    TExpdata engine;
    // The primary and secondary times interleave and are never shared, so no pair is compared and
    // every entry passes through unchanged.
    const std::unique_ptr<TFixedStream> primary = EntryStream({{T1, "1"}, {T3, "3"}});
    const std::unique_ptr<TFixedStream> secondary = EntryStream({{T2, "2"}, {T4, "4"}});
    TSecondaryRepair repaired(engine.Report(), *primary, *secondary, "-9999");
    // The result interleaves the two series by time; it is not all primary entries followed by all
    // secondary ones.
    EXPECT_EQ(Drain(repaired), (TEntries{{T1, "1"}, {T2, "2"}, {T3, "3"}, {T4, "4"}}));
}

} // namespace
