/*
 * Checks the engine's two list types through their public calls. The text list must keep insertion
 * order through in-place replacement, removal at the front and at an index, and appends of a text
 * taken from the list itself. The data list pairs a time text with a value and finds a time by
 * exact text, giving the first of equal times. Most data-list tests mix appends and removals, so
 * IndexOf must report positions that earlier removals have shifted. One test checks that a copied
 * data list shares no state with its original.
 */
#include "engine/DataList.h"
#include "engine/TextList.h"

#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(TextList, KeepsOrderThroughReplacementAndRemoval) {
    TTextList list;
    list.Append("alpha");
    list.Append("b");
    list.Append("gamma");
    // Growing entry 1 and then shrinking entry 0 checks that Set leaves neighbouring entries
    // intact whichever way the text length changes.
    list.Set(1, "a much longer text than before");
    list.Set(0, "al");
    EXPECT_EQ(TextsOf(list),
              (std::vector<std::string>{"al", "a much longer text than before", "gamma"}));
    // RemoveFirst leaves {long text, gamma}, so RemoveAt(1) takes gamma and the single entry left
    // is both Front and Back.
    list.RemoveFirst();
    list.RemoveAt(1);
    EXPECT_EQ(TextsOf(list), (std::vector<std::string>{"a much longer text than before"}));
    EXPECT_EQ(list.Front(), list.Back());
    list.RemoveFirst();
    EXPECT_TRUE(list.Empty());
    // A list emptied by removals must take a new append as a fresh list would.
    list.Append("again");
    EXPECT_EQ(TextsOf(list), (std::vector<std::string>{"again"}));
}

TEST(TextList, AppendsATextTakenFromItself) {
    TTextList list;
    list.Append("first entry of the list");
    // Each argument is read from the list being appended to while it grows to 101 entries; the
    // last entry must still equal the first text.
    for (int i = 0; i < 100; ++i)
        list.Append(list.Front());
    EXPECT_EQ(list.Count(), 101u);
    EXPECT_EQ(list.Back(), "first entry of the list");
}

TEST(DataList, FindsTheFirstEntryOfATime) {
    TDataList series;
    series.Append("01/01/2004 01:00:00", "1");
    series.Append("01/01/2004 02:00:00", "2");
    series.Append("01/01/2004 01:00:00", "3");
    // Of the two 01:00 entries at 0 and 2, IndexOf gives the lower position, and an absent time
    // gives npos.
    EXPECT_EQ(series.IndexOf("01/01/2004 01:00:00"), 0u);
    EXPECT_EQ(series.IndexOf("01/01/2004 02:00:00"), 1u);
    EXPECT_EQ(series.IndexOf("01/01/2004 03:00:00"), TDataList::npos);

    // Removing the first of two equal times leaves the second to be found.
    series.RemoveAt(0);
    // After RemoveAt(0) the later 01:00 entry moves from 2 to 1 and 02:00 from 1 to 0; the value
    // "3" at the found position proves it is the later duplicate.
    EXPECT_EQ(series.IndexOf("01/01/2004 01:00:00"), 1u);
    EXPECT_EQ(series.Values()[series.IndexOf("01/01/2004 01:00:00")], "3");
    EXPECT_EQ(series.IndexOf("01/01/2004 02:00:00"), 0u);
}

TEST(DataList, RemovesAnEntryInsideTheList) {
    const std::unique_ptr<TDataList> list = MakeSeries(
        {{"t0", "v0"}, {"t1", "v1"}, {"t2", "v2"}, {"t3", "v3"}, {"t4", "v4"}, {"t2", "again"}});
    TDataList& series = *list;
    // Removing index 2 drops the first t2, so the duplicate t2, now at 4, is the one found, and t4
    // shifts from 4 to 3.
    series.RemoveAt(2);
    EXPECT_EQ(EntriesOf(series),
              (TEntries{{"t0", "v0"}, {"t1", "v1"}, {"t3", "v3"}, {"t4", "v4"}, {"t2", "again"}}));
    EXPECT_EQ(series.IndexOf("t2"), 4u);
    EXPECT_EQ(series.IndexOf("t4"), 3u);
    // Removing the front shifts t1 to position 0, and t0 is no longer found.
    series.RemoveAt(0);
    EXPECT_EQ(series.IndexOf("t1"), 0u);
    EXPECT_EQ(series.IndexOf("t0"), TDataList::npos);
}

TEST(DataList, EmptiedListStartsAfresh) {
    TDataList series;
    for (int i = 0; i < 1000; ++i)
        series.Append(std::to_string(i), "x");
    // Each pass must find the next time at 0 and remove it, so every removal must shift all later
    // positions down by one.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(series.IndexOf(std::to_string(i)), 0u);
        series.RemoveAt(0);
    }
    EXPECT_TRUE(series.Empty());
    // Once empty, an old time is not found, and a new append lands at position 0.
    EXPECT_EQ(series.IndexOf("5"), TDataList::npos);
    series.Append("5", "y");
    EXPECT_EQ(series.IndexOf("5"), 0u);
}

// Many distinct times with removals at the front in between: the index keeps
// finding every remaining time at its position.
TEST(DataList, IndexStaysRightThroughGrowthAndRemoval) {
    TDataList series;
    int removed = 0;
    // Times are one minute apart from 2004-01-01 00:00. Every third append (i = 2, 5, 8, …)
    // removes the front entry, 6666 removals in all, so times 0 to 6665 are gone and time i ends
    // at i - 6666.
    for (int i = 0; i < 20000; ++i) {
        series.Append(J(At(2004, 1, 1, 0) + i * 60), std::to_string(i));
        if (i % 3 == 2) {
            series.RemoveAt(0);
            ++removed;
        }
    }
    // Every seventh time is probed: those below the removal count must be missing, the rest at i -
    // removed with their own value.
    for (int i = 0; i < 20000; i += 7) {
        const size_t index = series.IndexOf(J(At(2004, 1, 1, 0) + i * 60));
        if (i < removed) {
            EXPECT_EQ(index, TDataList::npos) << i;
        } else {
            ASSERT_EQ(index, static_cast<size_t>(i - removed)) << i;
            EXPECT_EQ(series.Values()[index], std::to_string(i));
        }
    }
}

// Times printed as month/day/year are ordered by year first; a series whose
// times come out of order, or are not such texts, is searched all the same.
TEST(DataList, FindsTimesInAnyOrder) {
    const std::vector<std::string> times = {"12/31/2003 23:00:00", "01/01/2004 00:00:00",
                                            "01/01/2004 00:00:00", "02/01/2004 10:00:00",
                                            "01/15/2004 10:00:00", "label"};
    // Each prefix of the times is searched. The earlier prefixes are in date order; the later ones
    // put 02/01 before 01/15 and end with a text that is not a time.
    for (size_t count = 1; count <= times.size(); ++count) {
        TDataList series;
        for (size_t i = 0; i < count; ++i)
            series.Append(times[i], std::to_string(i));
        for (size_t i = 0; i < count; ++i) {
            // times[2] repeats times[1], so its first entry is at 1.
            const size_t first = i == 2 ? 1 : i;
            EXPECT_EQ(series.IndexOf(times[i]), first) << count << " " << times[i];
        }
        // Absent times before the first, between two entries, after the last, and a text one digit
        // short all give npos.
        EXPECT_EQ(series.IndexOf("12/31/2003 22:00:00"), TDataList::npos);
        EXPECT_EQ(series.IndexOf("01/01/2004 05:00:00"), TDataList::npos);
        EXPECT_EQ(series.IndexOf("03/01/2004 00:00:00"), TDataList::npos);
        EXPECT_EQ(series.IndexOf("12/31/2003 23:00:0"), TDataList::npos);
    }
}

TEST(DataList, RemovesTheFirstEntryOfATime) {
    const std::unique_ptr<TDataList> series = MakeSeries(
        {{"01/01/2004 01:00:00", "1"}, {"01/01/2004 02:00:00", "2"}, {"01/01/2004 01:00:00", "3"}});
    // Remove reports whether the time was found and removes only its first entry, so value "3"
    // survives the first removal of 01:00.
    EXPECT_FALSE(series->Remove("01/01/2004 00:00:00"));
    EXPECT_TRUE(series->Remove("01/01/2004 02:00:00"));
    EXPECT_TRUE(series->Remove("01/01/2004 01:00:00"));
    EXPECT_EQ(EntriesOf(*series), (TEntries{{"01/01/2004 01:00:00", "3"}}));
    EXPECT_TRUE(series->Remove("01/01/2004 01:00:00"));
    EXPECT_FALSE(series->Remove("01/01/2004 01:00:00"));
    EXPECT_TRUE(series->Empty());
}

TEST(DataList, CopyIsIndependent) {
    TDataList original;
    original.Append("a", "1");
    original.Append("b", "2");
    // The copy is edited and shortened; the original keeps both entries, and each list's index
    // answers for its own contents only.
    TDataList copy = original;
    copy.SetValue(0, "changed");
    copy.RemoveAt(1);
    EXPECT_EQ(EntriesOf(original), (TEntries{{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(EntriesOf(copy), (TEntries{{"a", "changed"}}));
    EXPECT_EQ(copy.IndexOf("b"), TDataList::npos);
    EXPECT_EQ(original.IndexOf("b"), 1u);
}

} // namespace
