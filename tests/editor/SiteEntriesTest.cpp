/*
 * Tests the site-list helpers: FillSiteList splits entries into numbered site and sensor rows,
 * SiteListEntries rebuilds the shown entries from those rows, and IsSiteEntry decides which
 * entries count.
 */
#include "editor/SiteEntries.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(SiteEntries, SitesNumberedByFirstOccurrence) {
    struct Case {
        std::vector<std::string> entries;
        TSiteList stored;
        int32_t totalSites;
    };
    // Site names match regardless of case: in the last case A gets 1, C gets 2, B gets 3, and c
    // reuses 2, giving 3 sites.
    const std::vector<Case> cases = {
        {{"B.Stage", "A.Rain", "B.Rain"},
         {{1, "B", "Stage"}, {2, "A", "Rain"}, {1, "B", "Rain"}},
         2},
        {{"X.Level.1"}, {{1, "X", "Level.1"}}, 1},
        {{"b.Stage", "B.Rain"}, {{1, "b", "Stage"}, {1, "B", "Rain"}}, 1},
        {{"A.Stage", "C.Rain", "B.Rain", "c.Level"},
         {{1, "A", "Stage"}, {2, "C", "Rain"}, {3, "B", "Rain"}, {2, "c", "Level"}},
         3},
    };
    for (const Case& c : cases) {
        // The stale row must be replaced, not kept.
        TSiteList siteList = {{9, "old", "entry"}};
        EXPECT_EQ(FillSiteList(c.entries, siteList), c.totalSites) << c.entries.front();
        EXPECT_EQ(siteList, c.stored) << c.entries.front();
    }
}

TEST(SiteEntries, ShownOnlyWithSitesAndBothParts) {
    // Rows missing a site or a sensor are skipped.
    const TSiteList siteList = {{1, "A", "Stage"}, {1, "A", ""}, {2, "", "Rain"}, {2, "B", "Rain"}};
    EXPECT_EQ(SiteListEntries(&siteList, 2), (std::vector<std::string>{"A.Stage", "B.Rain"}));
    // A site count of zero or no list yields nothing.
    EXPECT_TRUE(SiteListEntries(&siteList, 0).empty());
    EXPECT_TRUE(SiteListEntries(nullptr, 2).empty());
}

// What Save reads as a site and a sensor: both parts, split at the first ".".
TEST(SiteEntries, AnEntryNamesASiteAndASensor) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"A.Stage", true}, {"X.Level.1", true}, {"a.x", true}, {".STAGE", false},
        {"SITE01", false}, {"SITE01.", false},  {".", false},  {"", false},
    };
    for (const auto& [entry, taken] : cases)
        EXPECT_EQ(IsSiteEntry(entry), taken) << '"' << entry << '"';
}

} // namespace
