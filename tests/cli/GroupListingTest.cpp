/*
 * Tests the poll group listing of the command-line tool and the per-group activity record behind
 * it. GroupRows turns a TPollGroupTable, a lookup of each group's activity and the current time
 * into a header row plus one row per group. AlignColumns pads those rows into text, and GroupsJson
 * renders the same data as a versioned JSON document. The activity tests write and read the record
 * file beside the settings file through AddGroupActivity and ReadActivityFile. One test runs the
 * built executable on a settings file whose group list names a section that is gone.
 */
#include "app/cli/GroupListing.h"
#include "app/core/GroupActivity.h"
#include "settings/PollGroupTable.h"
#include "support/TimeValue.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/dbfixture/Process.h"
#include "tests/testkit/TempFolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// No group has exported yet.
TGroupActivity NoActivity(const std::string&) {
    // Returns a default activity, so no row gets a lag note.
    return {};
}

// Start, Stop and the output path are fixed, the path taken from the format (for example "ASCII"
// gives "/out/ASCII.txt"), so each test varies only format, enable, interval type and base time.
TIniRecord Group(const std::string& format, bool enable, uint8_t type, int32_t baseTime) {
    TIniRecord group;
    group.Format = format;
    group.Enable = enable;
    group.TypeInterval = type;
    group.BaseTime = baseTime;
    group.Start = "Yesterday";
    group.Stop = "Now";
    group.OutputFile = "/out/" + format + ".txt";
    return group;
}

TEST(GroupRows, OneRowPerGroupWithTheReasonItNeverRuns) {
    TPollGroupTable table;
    table.Names = {"Levels", "Odd", "Csv"};
    table.Records = {Group("ASCII", true, 0, 900), Group("SHEF", true, 9, 0),
                     Group("CSV", false, 3, 0)};
    // One second before 10:15:00, so the hourly group with BaseTime 900 s is due at 10:15:00 the
    // same day and the daily group at midnight of the next day.
    const TimeValue now = EncodeTimeValue(2004, 1, 5, 10, 14, 59);
    const std::vector<std::vector<std::string>> rows = GroupRows(table, NoActivity, now);
    // A header row plus one row for each of the three groups.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"GROUP", "FORMAT", "ENABLED", "SCHEDULE", "NEXT EXPORT",
                                        "START", "STOP", "OUTPUT FILE", "NOTE"}));
    // TypeInterval 0 with BaseTime 900 reads as hourly at a 15-minute offset.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"Levels", "ASCII", "YES", "hourly at +00:15:00",
                                                 "01/05/2004 10:15:00", "Yesterday", "Now",
                                                 "/out/ASCII.txt", ""}));
    // TypeInterval 9 is no known period, so the schedule shows the raw value, the next export is
    // "never" and the note gives the reason.
    EXPECT_EQ(rows[2], (std::vector<std::string>{"Odd", "SHEF", "YES", "TypeInterval 9", "never",
                                                 "Yesterday", "Now", "/out/SHEF.txt",
                                                 "never exported: TypeInterval 9 names no export "
                                                 "period"}));
    // A disabled group still shows its schedule and next export time; its note names the unknown
    // format.
    EXPECT_EQ(rows[3],
              (std::vector<std::string>{"Csv", "CSV", "NO", "daily at +00:00:00",
                                        "01/06/2004 00:00:00", "Yesterday", "Now", "/out/CSV.txt",
                                        "never exported: unknown format \"CSV\""}));
}

TEST(GroupRows, NoteHoldsTheValuesThatDidNotRead) {
    TPollGroupTable table;
    table.Names = {"Levels", "Odd", "Csv"};
    table.Records = {Group("ASCII", true, 0, 900), Group("SHEF", true, 9, 0),
                     Group("ASCII", false, 3, 0)};
    // Warnings attach to rows by group name, and "levels" still lands on "Levels". Warnings for
    // one group keep the table's order and are joined with "; ". The warning with no group name,
    // for TotalPollGroups, appears in no row.
    table.Warnings = {
        {"levels", "Enable", "maybe", "neither YES nor NO; NO is used"},
        {"Odd", "RightDigits", "two", "not a whole number; 2 is used"},
        {"", "TotalPollGroups", "x",
         "not a whole number; 3, the number of names in "
         "\"PollGroups\", is used"},
        {"Levels", "BlankNum", "", "not a whole number; 0 is used"},
    };
    const std::vector<std::vector<std::string>> rows =
        GroupRows(table, NoActivity, EncodeTimeValue(2004, 1, 5, 10, 14, 59));
    ASSERT_EQ(rows.size(), 4u);
    // Each warning reads as the quoted key, "is", the quoted value, then the reason after a comma.
    EXPECT_EQ(rows[1].back(), "\"Enable\" is \"maybe\", neither YES nor NO; NO is used; "
                              "\"BlankNum\" is \"\", not a whole number; 0 is used");
    // The never-exported reason comes before that group's warnings.
    EXPECT_EQ(rows[2].back(), "never exported: TypeInterval 9 names no export period; "
                              "\"RightDigits\" is \"two\", not a whole number; 2 is used");
    EXPECT_EQ(rows[3].back(), "");
}

// A group the list names whose section is gone (a hand edit, a crash between
// two writes) is not loaded, but named: a row of its own with the warning as
// its note, in the listing and in its JSON.
TEST(GroupRows, AListedGroupWithoutItsSectionIsNamed) {
    TempFolder folder;
    const std::string settings = folder.File("ZURarezi.NFG");
    std::string text =
        GroupsText({{"Levels", GroupKeys("ASCII", folder.File("l.txt"), {"A.Stage"})},
                    {"Rain", GroupKeys("ASCII", folder.File("r.txt"), {"A.Rain"})}});
    // Cuts everything from the Rain section header to the end, so "PollGroups" still names Rain
    // but no section for it remains.
    text.erase(text.find("[Pollgroup:Rain]"));
    WriteFileText(settings, text);
    const std::string note = "\"PollGroups\" is \"Levels,Rain\", which names it without a "
                             "[Pollgroup:Rain] section; it is not loaded";

    const ProcessResult listed =
        RunProcess({ZURAREZI_CLI, "groups", "--settings", settings}, {}, 60);
    EXPECT_EQ(listed.exitCode, 0) << listed.output;
    const size_t row = listed.output.find("\nRain ");
    ASSERT_NE(row, std::string::npos) << listed.output;
    // The length runs from just past the newline before "Rain" through the next newline, so the
    // line keeps its own '\n', which the ends_with check below relies on.
    const std::string line = listed.output.substr(row + 1, listed.output.find('\n', row + 1) - row);
    EXPECT_NE(line.find(" never "), std::string::npos) << listed.output;
    // The note is the last column, set off by the two-space gap that AlignColumns puts after the
    // column before it.
    EXPECT_TRUE(line.ends_with("  " + note + "\n")) << listed.output;

    const ProcessResult json =
        RunProcess({ZURAREZI_CLI, "groups", "--json", "--settings", settings}, {}, 60);
    EXPECT_EQ(json.exitCode, 0) << json.output;
    // Parsing starts at the first '{' so that any text printed ahead of the document is skipped.
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromStdString(json.output.substr(json.output.find('{'))));
    const QJsonArray groups = document.object()["groups"].toArray();
    ASSERT_EQ(groups.size(), 2) << json.output;
    EXPECT_EQ(groups[0].toObject()["name"].toString(), "Levels");
    EXPECT_EQ(groups[1].toObject()["name"].toString(), "Rain");
    EXPECT_EQ(groups[1].toObject()["note"].toString().toStdString(), note);
    // A group without a section is shown as disabled and with a null next export.
    EXPECT_FALSE(groups[1].toObject()["enabled"].toBool());
    EXPECT_TRUE(groups[1].toObject()["nextExport"].isNull());
}

TEST(AlignColumns, PadsEveryColumnButTheLast) {
    // Each column but the last is padded to its widest cell plus two spaces: "AAA" sets the first
    // width to 5, so "A" gets four spaces. A row ending in an empty cell, or with fewer cells,
    // carries no trailing spaces.
    EXPECT_EQ(AlignColumns({{"A", "BB", "C"}, {"AAA", "B", ""}, {"x"}}), "A    BB  C\nAAA  B\nx\n");
}

TExportResult Success(int64_t rows, std::vector<TSensorLag> lags = {}) {
    TExportResult result;
    // DataExported is true only when at least one row was read.
    result.DataExported = rows > 0;
    result.RowsRead = rows;
    result.Lags = std::move(lags);
    return result;
}

TExportResult Failure() {
    TExportResult result;
    result.Failure.emplace(TExportFailure::TKind::Other, "the disk is full");
    return result;
}

TExportResult Refused() {
    TExportResult result;
    // Ran set to false stands for a run that was refused and did not take place.
    result.Ran = false;
    return result;
}

// The second lag has last reading 0, which is stored as an empty LastReading and shown as JSON
// null.
const std::vector<TSensorLag> TwoLags = {
    {"SITE01", "RAIN", EncodeTimeValue(2004, 1, 5, 12, 0, 0), 3600},
    {"SITE02", "Level.1", 0, 600},
};

// One step of the sequence: the result that is recorded, the lags expected afterwards, and text
// the file must then hold.
struct TLagStep {
    const char* what;
    TExportResult result;
    std::vector<TSensorLag> lags;
    // Lines the file holds for them, one key a value, as an operator reads them.
    std::string text;
};

// The lags of the last run that succeeded are kept in the record beside the
// settings file and read back; a failed or refused run keeps them, a run
// without lags clears them.
TEST(GroupActivity, LagsOfTheLastSuccessAreKeptInTheFile) {
    TempFolder folder;
    const std::string path = folder.File("ZURarezi.NFG.activity");
    // Lines end in CRLF, and each lag gets keys numbered from 1.
    const std::string both = "\r\nLag1Site=SITE01\r\nLag1Sensor=RAIN\r\n"
                             "Lag1LastReading=01/05/2004 12:00:00\r\nLag1Seconds=3600\r\n"
                             "Lag2Site=SITE02\r\nLag2Sensor=Level.1\r\nLag2LastReading=\r\n"
                             "Lag2Seconds=600\r\n";
    // The steps depend on one another: the failed and refused runs must keep the two lags left by
    // the first step, and the run without lags must clear them.
    const std::vector<TLagStep> steps = {
        {"a run with two lagging sensors", Success(12, TwoLags), TwoLags, both},
        {"a failed run", Failure(), TwoLags, both},
        {"a refused run", Refused(), TwoLags, both},
        {"a run without lags", Success(3), {}, ""},
        {"one lag again",
         Success(1, {TwoLags[1]}),
         {TwoLags[1]},
         "\r\nLag1Site=SITE02\r\nLag1Sensor=Level.1\r\nLag1LastReading=\r\nLag1Seconds=600\r\n"},
    };
    TGroupActivity activity;
    TimeValue at = EncodeTimeValue(2004, 1, 5, 13, 0, 0);
    for (const TLagStep& step : steps) {
        // Each step is recorded an hour after the one before.
        at += 3600;
        // Record returns the counts this run adds, which AddGroupActivity then merges into the
        // file.
        const TActivityCounts added = activity.Record(step.result, "G", at, 0, 0);
        ASSERT_TRUE(AddGroupActivity(path, "G", activity, added).Ok()) << step.what;
        EXPECT_EQ(activity.Lags, step.lags) << step.what;
        EXPECT_EQ(ReadActivityFile(path)["G"].Lags, step.lags) << step.what;
        const std::string text = ReadFileText(path);
        if (step.text.empty()) {
            // An empty expected text means no Lag key may remain at all.
            EXPECT_EQ(text.find("Lag"), std::string::npos) << step.what << "\n" << text;
        } else {
            EXPECT_NE(text.find(step.text), std::string::npos) << step.what << "\n" << text;
        }
        // No lag of an earlier run stays behind.
        if (step.lags.size() < 2) {
            // Once the list shrinks to one lag, the Lag2 keys from the earlier run must be gone.
            EXPECT_EQ(text.find("Lag2"), std::string::npos) << step.what << "\n" << text;
        }
    }
}

// Two programs that read the record at the same time each add their runs to
// the counters in the file, and take the sums; neither count goes back.
TEST(GroupActivity, CountersAreAddedToThoseInTheFile) {
    TempFolder folder;
    const std::string path = folder.File("ZURarezi.NFG.activity");
    TGroupActivity start;
    // Adds 60 rows read and 2 failures to a record that does not exist yet, and leaves the totals
    // in start.
    ASSERT_TRUE(AddGroupActivity(path, "G", start, {60, 2}).Ok());
    EXPECT_EQ(start.RowsReadTotal, 60);
    EXPECT_EQ(start.Failures, 2);

    // Two copies of the same state stand for two programs that read the file at once.
    TGroupActivity first = ReadActivityFile(path)["G"];
    TGroupActivity second = ReadActivityFile(path)["G"];
    const TimeValue at = EncodeTimeValue(2004, 1, 5, 13, 0, 0);
    // 60 on disk plus 38 gives 98.
    ASSERT_TRUE(AddGroupActivity(path, "G", first, first.Record(Success(38), "G", at, 0, 0)).Ok());
    EXPECT_EQ(first.RowsReadTotal, 98);
    ASSERT_TRUE(
        AddGroupActivity(path, "G", second, second.Record(Success(83), "G", at, 0, 0)).Ok());
    // The second copy still held 60, but its 83 rows are added to the 98 now in the file, giving
    // 181, so the first program's rows are not lost.
    EXPECT_EQ(second.RowsReadTotal, 181);
    EXPECT_EQ(second.Failures, 2);
    // A failure adds no rows and one failure, so the totals become 181 and 3.
    ASSERT_TRUE(AddGroupActivity(path, "G", first, first.Record(Failure(), "G", at, 0, 0)).Ok());
    EXPECT_EQ(first.RowsReadTotal, 181);
    EXPECT_EQ(first.Failures, 3);
    const TGroupActivity onDisk = ReadActivityFile(path)["G"];
    EXPECT_EQ(onDisk.RowsReadTotal, 181);
    EXPECT_EQ(onDisk.Failures, 3);

    // A record that cannot be written keeps its own counters.
    TGroupActivity unwritten = onDisk;
    // The folder does not exist, so the write fails with the ENOENT message and the {5, 1} counts
    // are not added to the copy.
    const TResult written =
        AddGroupActivity(folder.File("no such folder/x.activity"), "G", unwritten, {5, 1});
    ASSERT_FALSE(written.Ok());
    EXPECT_EQ(written.Reason(), std::strerror(ENOENT));
    EXPECT_EQ(unwritten.RowsReadTotal, 181);
    EXPECT_EQ(unwritten.Failures, 3);
}

TEST(GroupRows, NoteNamesTheLaggingSensorsAfterTheOtherNotes) {
    TPollGroupTable table;
    table.Names = {"Levels", "Odd", "Calm"};
    table.Records = {Group("ASCII", true, 0, 900), Group("SHEF", true, 9, 0),
                     Group("ASCII", true, 3, 0)};
    table.Warnings = {{"Levels", "BlankNum", "", "not a whole number; 0 is used"}};
    std::map<std::string, TGroupActivity> activities;
    // The map's operator[] inserts a default activity for names that have no entry, such as
    // "Calm".
    activities["Levels"].Lags = TwoLags;
    activities["Odd"].Lags = {TwoLags[0]};
    const std::vector<std::vector<std::string>> rows = GroupRows(
        table, [&](const std::string& name) { return activities[name]; },
        EncodeTimeValue(2004, 1, 5, 10, 14, 59));
    ASSERT_EQ(rows.size(), 4u);
    // Lag notes follow the warnings, each written as site.sensor, "lags", and the seconds followed
    // by "s".
    EXPECT_EQ(rows[1].back(), "\"BlankNum\" is \"\", not a whole number; 0 is used; "
                              "SITE01.RAIN lags 3600 s; SITE02.Level.1 lags 600 s");
    EXPECT_EQ(rows[2].back(), "never exported: TypeInterval 9 names no export period; "
                              "SITE01.RAIN lags 3600 s");
    EXPECT_EQ(rows[3].back(), "");
}

// Consumers check the version before they read the fields they know.
TEST(GroupsJson, TheDocumentNamesItsVersionAndFile) {
    TPollGroupTable table;
    table.Names = {"Levels"};
    table.Records = {Group("ASCII", true, 0, 900)};
    const std::string json =
        GroupsJson("/s/ZURarezi.NFG", table, NoActivity, EncodeTimeValue(2004, 1, 5, 10, 14, 59));
    const QJsonObject document = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    EXPECT_EQ(document["version"], QJsonValue(1)) << json;
    EXPECT_EQ(document["settingsFile"], QJsonValue("/s/ZURarezi.NFG")) << json;
    // The document has exactly these three keys; QJsonObject lists them in sorted order.
    EXPECT_EQ(document.keys(), (QStringList{"groups", "settingsFile", "version"})) << json;
}

TEST(GroupsJson, LagsOfEachGroup) {
    TPollGroupTable table;
    table.Names = {"Levels", "Calm"};
    table.Records = {Group("ASCII", true, 0, 900), Group("ASCII", true, 3, 0)};
    std::map<std::string, TGroupActivity> activities;
    activities["Levels"].Lags = TwoLags;
    const std::string json = GroupsJson(
        "/s/ZURarezi.NFG", table, [&](const std::string& name) { return activities[name]; },
        EncodeTimeValue(2004, 1, 5, 10, 14, 59));
    // The parse error is checked first so that a malformed document fails here rather than showing
    // up as empty arrays.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json;
    const QJsonArray groups = document.object()["groups"].toArray();
    ASSERT_EQ(groups.size(), 2);
    const QJsonArray lags = groups[0].toObject()["lags"].toArray();
    ASSERT_EQ(lags.size(), 2) << json;
    EXPECT_EQ(lags[0].toObject(), (QJsonObject{{"site", "SITE01"},
                                               {"sensor", "RAIN"},
                                               {"last_reading", "01/05/2004 12:00:00"},
                                               {"lag_seconds", 3600}}))
        << json;
    EXPECT_EQ(lags[1].toObject(), (QJsonObject{{"site", "SITE02"},
                                               {"sensor", "Level.1"},
                                               {"last_reading", QJsonValue()},
                                               {"lag_seconds", 600}}))
        << json;
    // A group without lags gets an empty array, not a missing key.
    EXPECT_TRUE(groups[1].toObject()["lags"].isArray()) << json;
    EXPECT_TRUE(groups[1].toObject()["lags"].toArray().isEmpty()) << json;
    // The lags also appear in the group's note, in the same wording as in the listing.
    EXPECT_EQ(groups[0].toObject()["note"].toString(),
              "SITE01.RAIN lags 3600 s; SITE02.Level.1 lags 600 s");
}

} // namespace
