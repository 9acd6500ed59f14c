/*
 * Drives TGroupEditor against a real settings file in the fixture's temporary folder. Each test
 * writes groups with TGroupStore::SaveAllGroups and loads them with LoadPollGroups into the
 * fixture's setup, store and table, as the main window does. It then opens the editor on those
 * three objects. Scripted prompts answer the editor's questions in the order given. TRecordingHost
 * records the site-list reloads and the group tables handed back to the main window. The tests
 * check what the editor shows, what reaches the store and the host, and what the file holds;
 * ChangeInFile and Reload act as a second reader and writer of the same file.
 */
#include "editor/GroupEditor.h"

#include "editor/EditorMessages.h"
#include "editor/FieldRules.h"
#include "settings/GroupStore.h"
#include "settings/IniSetup.h"
#include "settings/PollGroupTable.h"
#include "support/TextOps.h"
#include "support/TimeText.h"
#include "support/TimeValue.h"

#include "tests/editor/ScriptedPrompts.h"
#include "tests/settings/SettingsTestData.h"
#include "tests/testkit/StartStopTexts.h"
#include "tests/testkit/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// One group as Write saves it. The ASCII and SHEF options start from their defaults, so a test
// sets only the options it is about.
struct TStoredGroup {
    std::string name;
    TIniRecord record;
    TSiteList sites;
    TASCIIRec ascii = AsciiDefaults();
    TShefRec shef = ShefDefaults();
};

// The error Save shows when the selection list is empty; FailingSaveChangesNothing and
// CopyOfUnsavedChangesSavesFirstOrStops expect it.
const char* const SitesText = "Please select Sites and Sensors.";

class GroupEditorTest : public ::testing::Test {
  protected:
    // Runs after every test, so an answer scripted for a question the steps never asked fails that
    // test.
    ~GroupEditorTest() override { EXPECT_TRUE(prompts.AllAnswered()); }

    // An hourly group with two entries of one site, writing into the folder.
    TIniRecord Record(const std::string& format = "ASCII") {
        TIniRecord record = GroupDefaults();
        record.Format = format;
        // TypeInterval 0 with 3600 seconds is the hourly choice, shown as "01:00:00"; a copy of
        // such a group stores Interval 0.
        record.TypeInterval = 0;
        record.Interval = 3600;
        record.OutputFile = folder.File("out.txt");
        // TotalSites and Poll count and list the group's distinct site numbers. Here there is one
        // site, numbered 1, shared by both entries of Group; two sites give 2 and "1,2".
        record.TotalSites = 1;
        record.Poll.assign(1, '1');
        return record;
    }

    TStoredGroup Group(const std::string& name, const std::string& format = "ASCII") {
        // Both entries are site 1, station A; the editor lists them as "A.Stage" and "A.Rain" in
        // this order.
        return {name, Record(format), {{1, "A", "Stage"}, {1, "A", "Rain"}}};
    }

    // Writes the groups as a saved settings file.
    void Write(const std::vector<TStoredGroup>& groups) {
        // Uses a setup of its own, so writing the file does not touch the fixture's setup, which
        // Open loads into.
        TGroupStore writer;
        TIniSetup fileSetup;
        std::vector<std::string> names, sections;
        // Group i goes to store index i and gets section "Pollgroup:" plus its name, keeping
        // sections in the same order as the names.
        for (size_t i = 0; i < groups.size(); ++i) {
            const int index = static_cast<int>(i);
            writer.PutGroup(groups[i].record, index);
            writer.PutSiteList(std::make_shared<TSiteList>(groups[i].sites), index);
            writer.PutAsciiOptions(groups[i].ascii, index, groups[i].record.Format);
            writer.PutShefOptions(groups[i].shef, index);
            names.push_back(groups[i].name);
            sections.push_back("Pollgroup:" + groups[i].name);
        }
        // The export record holds the count and the joined names, e.g. names "1" and "2" give {2,
        // "1,2"}, as a handed table shows later.
        const TExportIniRec exportRecord{static_cast<int32_t>(names.size()), JoinNames(names)};
        ASSERT_TRUE(writer.SaveAllGroups(fileSetup, path, exportRecord, sections));
    }

    // Loads the file as the main window does and opens the editor on it.
    void Open(const std::vector<TStoredGroup>& groups) {
        Write(groups);
        // Shown(true) means a connected database; it triggers one reload of the offered sites.
        ASSERT_TRUE(LoadPollGroups(setup, store, path, table));
        editor = std::make_unique<TGroupEditor>(table, store, setup, path, prompts, host);
        editor->Shown(true);
    }

    // Loads into fresh objects, so the result is what is on disk, independent of the editor's and
    // the fixture's copies.
    TPollGroupTable Reload() {
        TIniSetup fileSetup;
        TGroupStore fileStore;
        TPollGroupTable loaded;
        EXPECT_TRUE(LoadPollGroups(fileSetup, fileStore, path, loaded));
        return loaded;
    }

    // Another program changes a group of the file, as the command line does.
    void ChangeInFile(const std::string& name, const std::function<void(TIniRecord&)>& change) {
        // Loads the file into separate objects, changes every group of that name and saves the
        // whole file. The editor's view of the file is left stale, so its next Save meets a
        // changed group.
        TIniSetup other;
        TGroupStore otherStore;
        TPollGroupTable groups;
        ASSERT_TRUE(LoadPollGroups(other, otherStore, path, groups));
        for (size_t i = 0; i < groups.Names.size(); ++i) {
            if (groups.Names[i] != name)
                continue;
            TIniRecord record = otherStore.GetGroup(static_cast<int>(i));
            change(record);
            otherStore.PutGroup(record, static_cast<int>(i));
        }
        ASSERT_TRUE(otherStore.SaveAllGroups(other, path, groups.ExportRecord, groups.Sections));
    }

    // Builds the ChangedGroup prompt text. The what argument is "changed" or "deleted", and
    // overwrite finishes the sentence about what Overwrite does.
    std::string ChangedText(const std::string& name, const char* what, const char* overwrite) {
        return "The poll group \"" + name + "\" was " + what + " in the settings file \"" + path +
               "\" since this window read it.\r\nReload shows the group as the file has it now "
               "and gives up the changes made here. Overwrite " +
               overwrite;
    }

    // Changes a copy of the shown fields and hands the full set back, as the window reports any
    // edit.
    void Edit(void (*change)(TGroupFields&)) {
        TGroupFields fields = editor->Fields();
        change(fields);
        editor->Edit(fields);
    }

    // Expected prompt list of error messages in order; Errors({}) is the empty list.
    std::vector<TPrompt> Errors(std::initializer_list<std::string> texts) {
        std::vector<TPrompt> errors;
        for (const std::string& text : texts)
            errors.push_back({TPromptKind::Error, text});
        return errors;
    }

    TempFolder folder;
    std::string path = folder.File("ZURarezi.NFG");
    // The main window's state: the editor is built on these three objects, and tests inspect them
    // after each action.
    TIniSetup setup;
    TGroupStore store;
    TPollGroupTable table;
    TScriptedPrompts prompts;
    TRecordingHost host;
    // Declared last, so it is destroyed before the table, store, setup, prompts and host it refers
    // to.
    std::unique_ptr<TGroupEditor> editor;
};

// The first group opens saved and enabled, and SavedNames lists the file's groups in order.
TEST_F(GroupEditorTest, OpeningShowsTheFirstGroupSaved) {
    Open({Group("1"), Group("2", "SHEF")});
    EXPECT_TRUE(editor->IsSaved());
    EXPECT_FALSE(editor->IsNewGroup());
    EXPECT_EQ(editor->ShownGroup(), 0);
    EXPECT_TRUE(editor->States().DetailsEnabled);
    EXPECT_EQ(editor->Entries(), (std::vector<std::string>{"A.Stage", "A.Rain"}));
    // The stored 3600 seconds shows as the time "01:00:00".
    EXPECT_EQ(editor->Fields().IntervalTime, "01:00:00");
    EXPECT_EQ(editor->SavedNames(), (std::vector<std::string>{"1", "2"}));
    // Shown without reloading first; once when the window is shown.
    EXPECT_EQ(host.reloads, (decltype(host.reloads){{"", "NV_DATA1"}}));
    EXPECT_TRUE(prompts.Shown().empty());
}

// The selection list's commands mark the group changed when they say so.
TEST_F(GroupEditorTest, SelectionCommandsFollowTheSavedFlag) {
    Open({Group("1")});
    TSiteTreeNode stage;
    stage.Entry.emplace();
    stage.Entry->StationID.assign(1, 'a');
    stage.Entry->SensorName = "STAGE";
    // Add reports no change here, so the group stays saved. The entries checked below still number
    // two.
    editor->OnSelection([&](TSiteSelection& list) { return list.Add(&stage); });
    EXPECT_TRUE(editor->IsSaved());
    // MoveUp of row 0 cannot move it, yet the command reports a change, so the group becomes
    // unsaved with the order kept.
    editor->OnSelection([](TSiteSelection& list) { return list.MoveUp({0}); });
    EXPECT_FALSE(editor->IsSaved());
    EXPECT_EQ(editor->Entries(), (std::vector<std::string>{"A.Stage", "A.Rain"}));
    // MoveDown of row 0 swaps the two entries, putting Rain first.
    editor->OnSelection([](TSiteSelection& list) { return list.MoveDown({0}); });
    EXPECT_EQ(editor->Entries(), (std::vector<std::string>{"A.Rain", "A.Stage"}));
    // Saved into the group store; the file follows when the window closes.
    ASSERT_TRUE(editor->Save());
    EXPECT_EQ(store.GetSiteList(0)->at(0).Sensor, "Rain");
}

TEST_F(GroupEditorTest, OpeningWithoutGroupsOrDatabase) {
    // Built without Open: with an empty table no group is shown (index -1, empty fields). With no
    // database, an error replaces the site reload.
    editor = std::make_unique<TGroupEditor>(table, store, setup, path, prompts, host);
    editor->Shown(false);
    EXPECT_FALSE(editor->States().DetailsEnabled);
    EXPECT_EQ(editor->ShownGroup(), -1);
    EXPECT_EQ(editor->Fields(), TGroupFields{});
    EXPECT_EQ(prompts.Shown(), Errors({"Database is not connected."}));
    EXPECT_TRUE(host.reloads.empty());
}

// New takes the smallest unused name counting from 1. With "1", "2" and "4" taken that is "3",
// appended as index 3 and focused in the group list.
TEST_F(GroupEditorTest, NewTakesTheSmallestFreeName) {
    Open({Group("1"), Group("2"), Group("4")});
    ASSERT_TRUE(editor->New());
    EXPECT_EQ(editor->Names().back(), "3");
    EXPECT_EQ(editor->ShownGroup(), 3);
    EXPECT_TRUE(editor->IsNewGroup());
    EXPECT_FALSE(editor->IsSaved());
    EXPECT_EQ(editor->Focus(), TEditorControl::GroupList);
    EXPECT_TRUE(editor->Entries().empty());
    // A new group's start defaults to "Yesterday".
    EXPECT_EQ(editor->Fields().Start, "Yesterday");
    // Not in the store nor handed over before its first Save.
    EXPECT_EQ(store.GroupCount(), 3);
    EXPECT_TRUE(host.handOvers.empty());
}

TEST_F(GroupEditorTest, NewWithEveryNameTakenCreatesNothing) {
    // Fills the table directly with names 1 to 99. New then finds no free name, shows one error
    // naming the range, and leaves the first group shown.
    for (int n = 1; n <= 99; ++n) {
        table.Names.push_back(std::to_string(n));
        table.Records.push_back(Record());
        table.SiteLists.push_back(std::make_shared<TSiteList>());
    }
    editor = std::make_unique<TGroupEditor>(table, store, setup, path, prompts, host);
    editor->Shown(true);
    EXPECT_FALSE(editor->New());
    EXPECT_EQ(editor->Names().size(), 99u);
    EXPECT_FALSE(editor->IsNewGroup());
    EXPECT_EQ(editor->ShownGroup(), 0);
    ASSERT_EQ(prompts.Shown().size(), 1u);
    EXPECT_EQ(prompts.Shown()[0].kind, TPromptKind::Error);
    EXPECT_NE(prompts.Shown()[0].text.find("1 to 99"), std::string::npos);
}

// MarkChanged makes the group unsaved, so New asks first, and the scripted No cancels it with
// nothing added.
TEST_F(GroupEditorTest, NewAsksWhenUnsavedAndNoKeepsEverything) {
    Open({Group("1")});
    editor->MarkChanged();
    prompts.Answer(TPromptKind::InformationYesNo, false);
    EXPECT_FALSE(editor->New());
    EXPECT_EQ(editor->Names().size(), 1u);
    EXPECT_EQ(prompts.Shown().at(0).text, "Are all current poll group parameters saved?");
}

TEST_F(GroupEditorTest, SaveNewGroupStoresAndHandsOver) {
    Open({Group("1")});
    ASSERT_TRUE(editor->New());
    // Enabling marks the new group; the output file is then typed with no extension, and Save adds
    // ".txt" for ASCII.
    Edit([](TGroupFields& f) { f.Enable = true; });
    TGroupFields fields = editor->Fields();
    fields.OutputFile = folder.File("stage");
    editor->Edit(fields);
    // Texts are "station.sensor". Stations B and A become sites 1 and 2 in order of first
    // appearance, so TotalSites is 2 and Poll is "1,2". The reloaded list groups entries by site:
    // B.Stage, B.Rain, then A.Rain.
    editor->SetEntries({"B.Stage", "A.Rain", "B.Rain"});
    ASSERT_TRUE(editor->Save());
    EXPECT_TRUE(editor->IsSaved());
    EXPECT_FALSE(editor->IsNewGroup());
    EXPECT_EQ(editor->Fields().OutputFile, folder.File("stage.txt"));
    ASSERT_EQ(host.handOvers.size(), 1u);
    const TPollGroupTable& handed = host.handOvers[0];
    EXPECT_EQ(handed.ExportRecord, (TExportIniRec{2, "1,2"}));
    EXPECT_EQ(handed.Sections, (std::vector<std::string>{"Pollgroup:1", "Pollgroup:2"}));
    ASSERT_EQ(handed.SiteLists.size(), 2u);
    // The handed table holds the very site-list pointer the store holds, not a copy with equal
    // content.
    EXPECT_EQ(handed.SiteLists[1], store.GetSiteList(1));
    EXPECT_EQ(handed.Records[1], store.GetGroup(1));
    EXPECT_EQ(store.GetGroup(1).TotalSites, 2);
    EXPECT_EQ(store.GetGroup(1).Poll, "1,2");
    EXPECT_TRUE(store.GetGroup(1).Enable);

    ASSERT_TRUE(editor->Close());
    // Read from disk, the file holds both groups with the regrouped sites and the extended output
    // name.
    const TPollGroupTable loaded = Reload();
    ASSERT_EQ(loaded.Names, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(*loaded.SiteLists[1],
              (TSiteList{{1, "B", "Stage"}, {1, "B", "Rain"}, {2, "A", "Rain"}}));
    EXPECT_EQ(loaded.Records[1].OutputFile, folder.File("stage.txt"));
}

// Only the first dot separates station from sensor: "X.Level.1" is station X with sensor
// "Level.1", both in the store and in the file.
TEST_F(GroupEditorTest, EntryWithDotsInTheSensorSavedAndShownAgain) {
    Open({Group("1")});
    editor->SetEntries({"X.Level.1"});
    ASSERT_TRUE(editor->Save());
    EXPECT_EQ(*store.GetSiteList(0), (TSiteList{{1, "X", "Level.1"}}));
    ASSERT_TRUE(editor->Close());
    EXPECT_EQ(*Reload().SiteLists[0], (TSiteList{{1, "X", "Level.1"}}));
}

// 93600 seconds is 1 day plus 7200 seconds, shown as day count "1" and time "02:00:00"; switching
// groups and back reads the same from the store.
TEST_F(GroupEditorTest, AsEnteredIntervalRoundTrip) {
    TStoredGroup group = Group("1");
    group.record.TypeInterval = AsEnteredChoice;
    group.record.Interval = 93600;
    Open({group, Group("2")});
    EXPECT_EQ(editor->Fields().IntervalDays, "1");
    EXPECT_EQ(editor->Fields().IntervalTime, "02:00:00");
    EXPECT_TRUE(editor->States().IntervalEnabled);
    // Saving unchanged fields stores 93600 again, so splitting and rejoining loses nothing.
    ASSERT_TRUE(editor->Save());
    EXPECT_EQ(store.GetGroup(0).Interval, 93600);
    ASSERT_TRUE(editor->ChooseGroup(1));
    ASSERT_TRUE(editor->ChooseGroup(0));
    EXPECT_EQ(editor->Fields().IntervalDays, "1");
    EXPECT_EQ(editor->Fields().IntervalTime, "02:00:00");

    // Typed as day count and time, stored as their sum.
    Edit([](TGroupFields& f) {
        f.IntervalDays.assign(1, '2');
        f.IntervalTime = "00:30:00";
    });
    ASSERT_TRUE(editor->Save());
    // Two days and thirty minutes: 2 * 86400 + 1800 = 174600 seconds.
    EXPECT_EQ(store.GetGroup(0).Interval, 2 * 86400 + 1800);
}

// The settle time shows as a duration, is saved with the group and is
// 00:00:00 for a new one.
TEST_F(GroupEditorTest, SettleTimeRoundTrip) {
    TStoredGroup group = Group("1");
    group.record.SettleTime = 600;
    Open({group, Group("2")});
    EXPECT_EQ(editor->Fields().SettleTime, "00:10:00");
    ASSERT_TRUE(editor->ChooseGroup(1));
    // Group 2 has settle time 0, shown as NoTimeText.
    EXPECT_EQ(editor->Fields().SettleTime, NoTimeText);
    ASSERT_TRUE(editor->ChooseGroup(0));
    EXPECT_EQ(editor->Fields().SettleTime, "00:10:00");

    Edit([](TGroupFields& f) { f.SettleTime = "01:30:00"; });
    EXPECT_FALSE(editor->IsSaved());
    ASSERT_TRUE(editor->Save());
    // "01:30:00" is 5400 seconds, and the editor's own table gets it too.
    EXPECT_EQ(store.GetGroup(0).SettleTime, 5400);
    EXPECT_EQ(editor->Groups().Records[0].SettleTime, 5400);
    ASSERT_TRUE(editor->New());
    EXPECT_EQ(editor->Fields().SettleTime, NoTimeText);
    // The Yes lets Close give up the unsaved new group. The file then holds group 1 with 5400 and
    // group 2 with 0.
    prompts.Answer(TPromptKind::InformationYesNo, true);
    ASSERT_TRUE(editor->Close());
    const TPollGroupTable loaded = Reload();
    EXPECT_EQ(loaded.Records[0].SettleTime, 5400);
    EXPECT_EQ(loaded.Records[1].SettleTime, 0);
}

// Each case types a day count and time and saves. A zero total, or a day count of "x" or "-1", is
// refused with focus on the box at fault. An accepted case stores days * 86400 plus the time in
// seconds.
TEST_F(GroupEditorTest, AsEnteredIntervalChecks) {
    Open({Group("1")});
    editor->ChooseInterval(AsEnteredChoice);
    struct Case {
        const char* days;
        const char* time;
        std::string message;
        TEditorControl focus;
        int32_t interval;
    };
    const std::vector<Case> cases = {
        {"0", "00:00:00", IntervalZeroText, TEditorControl::IntervalTime, 0},
        {"x", "01:00:00", InvalidDayValueText, TEditorControl::DayCount, 0},
        {"-1", "01:00:00", InvalidDayValueText, TEditorControl::DayCount, 0},
        // A whole number of days shows as that day count and "00:00:00".
        {"3", "00:00:00", "", TEditorControl::None, 3 * 86400},
        {"0", "00:00:01", "", TEditorControl::None, 1},
    };
    for (const Case& c : cases) {
        // Clears the prompts recorded so far, so each case compares only its own message.
        prompts.Forget();
        TGroupFields fields = editor->Fields();
        fields.IntervalDays = c.days;
        fields.IntervalTime = c.time;
        editor->Edit(fields);
        const bool saved = editor->Save();
        EXPECT_EQ(saved, c.message.empty()) << c.days << " " << c.time;
        EXPECT_EQ(editor->Focus(), c.focus) << c.days << " " << c.time;
        if (saved)
            EXPECT_EQ(store.GetGroup(0).Interval, c.interval) << c.days << " " << c.time;
        else
            EXPECT_EQ(prompts.Shown(), Errors({c.message})) << c.days << " " << c.time;
    }
    // Leaving the time box applies the zero-total rule by itself, without a Save.
    Edit([](TGroupFields& f) {
        f.IntervalDays.assign(1, '0');
        f.IntervalTime = NoTimeText;
    });
    prompts.Forget();
    EXPECT_FALSE(editor->LeaveIntervalTime());
    EXPECT_EQ(prompts.Shown(), Errors({IntervalZeroText}));
}

// Month 13 is refused when the start box is left, and the focus stays there; the stop box takes
// "last 6 HOURS".
TEST_F(GroupEditorTest, StartAndStopBoxes) {
    Open({Group("1")});
    Edit([](TGroupFields& f) {
        f.Start = "13/01/2024 00:00:00";
        f.Stop = "last 6 HOURS";
    });
    EXPECT_FALSE(editor->LeaveStartTime());
    EXPECT_EQ(editor->Focus(), TEditorControl::StartTime);
    EXPECT_TRUE(editor->LeaveStopTime());
    // A date in 1899 gets the invalid-date message, the same as a malformed one.
    Edit([](TGroupFields& f) { f.Stop = "12/31/1899 23:00:00"; });
    EXPECT_FALSE(editor->LeaveStopTime());
    EXPECT_EQ(editor->Focus(), TEditorControl::StopTime);
    EXPECT_EQ(prompts.Shown(), Errors({InvalidDateText, InvalidDateText}));
    EXPECT_EQ(std::string(InvalidDateText),
              "Invalid date!  Please enter date in \r\nthe format mm/dd/yyyy HH:MM:SS.");
}

// The boxes take a text exactly when the export does; the window's messages
// are its own: an instant outside the times handled, now or by an offset, has
// one of its own.
TEST_F(GroupEditorTest, StartAndStopBoxesTakeWhatTheExportTakes) {
    const std::string outOfRange = "Date out of range!  Please enter a time from \r\n01/01/1985 "
                                   "00:00:00 to 12/31/9999 23:59:59.";
    struct Case {
        std::string text;
        // Empty: taken.
        std::string message;
    };
    std::vector<Case> cases;
    // StartStopTexts says for each text whether the export takes it; the boxes must agree, showing
    // InvalidDateText for each refusal.
    for (const TStartStopText& c : StartStopTexts())
        cases.push_back({c.text, c.taken ? "" : InvalidDateText});
    // Word times with offsets, padding and dates up to 12/31/9999 are taken. Impossible days or
    // months, two-digit years, a date without time, trailing characters and empty text are
    // refused. Offsets that carry past the handled range get outOfRange.
    const std::vector<Case> more = {
        {"Now + 01:00:00", ""},
        {"  NOW  ", ""},
        {"next month", ""},
        {"1/1/2060 0:00:00", ""},
        {"01/01/9999 00:00:00", ""},
        {"12/31/9999 23:59:59", ""},
        {"Today + 0/0/10", ""},
        {"13/01/2024 00:00:00", InvalidDateText},
        {"02/30/2024 00:00:00", InvalidDateText},
        // Dates the export would read as 1985.
        {"01/01/1950 00:00:00", InvalidDateText},
        {"1/2/1900 0:00:00", InvalidDateText},
        {"12/31/2004", InvalidDateText},
        {"12/31/04 13:45:00", InvalidDateText},
        {"12/31/2004 13:45:00x", InvalidDateText},
        {"Last 4 hours", InvalidDateText},
        {"", InvalidDateText},
        {"Now + 0/0/9000", outOfRange},
        {"NEXT YEAR + 0/0/2000000000", outOfRange},
        {"Yesterday - 0/0/100", outOfRange},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    Open({Group("1")});
    // Both boxes get the same text and are left start first. A refused text shows one message per
    // box, and the focus ends on the stop box.
    for (const Case& c : cases) {
        prompts.Forget();
        TGroupFields fields = editor->Fields();
        fields.Start = c.text;
        fields.Stop = c.text;
        editor->Edit(fields);
        const bool taken = c.message.empty();
        EXPECT_EQ(editor->LeaveStartTime(), taken) << c.text;
        EXPECT_EQ(editor->LeaveStopTime(), taken) << c.text;
        EXPECT_EQ(prompts.Shown(), taken ? Errors({}) : Errors({c.message, c.message})) << c.text;
        if (!taken) {
            EXPECT_EQ(editor->Focus(), TEditorControl::StopTime) << c.text;
        }
        // The export's own verdict.
        EXPECT_EQ(TimeTextRefusal("Start", c.text, CurrentTime()).empty(), taken) << c.text;
    }
}

// "Now" to "Yesterday" runs backwards, so Save refuses and focuses the start box. The store keeps
// the group as before, and the edit leaves it unsaved.
TEST_F(GroupEditorTest, StopBeforeStartIsRefused) {
    Open({Group("1")});
    const TIniRecord before = store.GetGroup(0);
    Edit([](TGroupFields& f) {
        f.Start = "Now";
        f.Stop = "Yesterday";
    });
    EXPECT_FALSE(editor->Save());
    EXPECT_EQ(
        prompts.Shown(),
        (std::vector<TPrompt>{{TPromptKind::Error, "Start time must be earlier than Stop time."}}));
    EXPECT_EQ(editor->Focus(), TEditorControl::StartTime);
    EXPECT_EQ(store.GetGroup(0), before);
    EXPECT_FALSE(editor->IsSaved());
}

// A SHEF ".e" group needs a data interval: Save refuses and focuses that box, and align data is
// disabled for it.
TEST_F(GroupEditorTest, ShefDataIntervalRules) {
    TStoredGroup groupE = Group("1", "SHEF");
    // The message names this ".e" as ".E", so the format check and its message ignore case.
    groupE.shef.SHEFFormat = ".e";
    TStoredGroup groupA = Group("2", "SHEF");
    Open({groupE, groupA});
    EXPECT_FALSE(editor->States().AlignDataEnabled);
    EXPECT_FALSE(editor->Save());
    EXPECT_EQ(prompts.Shown(), Errors({"Please specify Data Interval for \".E\" SHEF format."}));
    EXPECT_EQ(editor->Focus(), TEditorControl::DataInterval);

    // Nothing was changed, so nothing is asked.
    ASSERT_TRUE(editor->ChooseGroup(1));
    EXPECT_TRUE(editor->States().AlignDataEnabled);
    prompts.Forget();
    EXPECT_TRUE(editor->Save());
    // Checking Add Missing records with data interval 00:00:00 makes Save fail with its own
    // message.
    editor->ClickAddMissingRecords(true);
    EXPECT_FALSE(editor->Save());
    EXPECT_EQ(prompts.Shown(), Errors({"Add Missing records checked, but Data Interval is "
                                       "00:00:00. \r\nPlease specify a Data Interval."}));

    // A data interval makes a SHEF group add missing records, marked "M".
    editor->SetDataInterval("00:15:00");
    // The check box is set and disabled, and missing data becomes "M".
    EXPECT_TRUE(editor->Fields().AddMissingRecords);
    EXPECT_FALSE(editor->States().AddMissingRecordsEnabled);
    EXPECT_EQ(editor->Fields().MissingData, "M");
    EXPECT_TRUE(editor->Save());
    // "00:15:00" is stored as 900 seconds.
    EXPECT_EQ(store.GetGroup(1).DataInterval, 900);
}

// With the post-processed table chosen, choosing SHEF gives a warning and the format stays ASCII.
// On the SHEF group, choosing post-processed gives the same warning and the table returns to
// sensor data.
TEST_F(GroupEditorTest, ShefAndPostProcessedRefuseEachOther) {
    Open({Group("1"), Group("2", "SHEF")});
    editor->ChooseDataTable(PostProcessedChoice);
    editor->ChooseFormat("SHEF");
    EXPECT_EQ(editor->Fields().Format, "ASCII");
    EXPECT_EQ(editor->Fields().DataTableChoice, PostProcessedChoice);

    // The Yes is for ChooseGroup's unsaved question, since the table choice on group 1 counted as
    // a change.
    prompts.Answer(TPromptKind::InformationYesNo, true);
    ASSERT_TRUE(editor->ChooseGroup(1));
    editor->ChooseDataTable(PostProcessedChoice);
    EXPECT_EQ(editor->Fields().DataTableChoice, SensorDataChoice);
    EXPECT_EQ(editor->Fields().Format, "SHEF");

    const TPrompt warning{TPromptKind::Warning, ShefNotPostProcessedText};
    const std::vector<TPrompt> expected = {
        warning,
        {TPromptKind::InformationYesNo,
         "Current poll group parameters are not saved. Changes will be lost. Continue?"},
        warning};
    EXPECT_EQ(prompts.Shown(), expected);
    EXPECT_EQ(std::string(ShefNotPostProcessedText),
              "Error 1311: SHEF exports cannot be performed Post-Processed data");
    // The post-processed table reloads the offered sites from it.
    EXPECT_EQ(host.reloads.at(1), (std::pair<std::string, std::string>{"", "NV_PPDATA1"}));
}

// Choosing EXCEL presets the window's ASCII options: "YYYY-MM-DD" dates, DateTimeOne, tab
// separator, header on top and a custom header instead of header text. Options outside the preset,
// such as latitude, keep their values. The store keeps its own options until Save, which also
// gives the output ".xls".
TEST_F(GroupEditorTest, ExcelForcesItsAsciiOptions) {
    TStoredGroup group = Group("1");
    group.ascii.DateFormat = "MM/DD/YYYY";
    group.ascii.HeaderText = true;
    group.ascii.OutputLatitude = true;
    Open({group});
    editor->ChooseFormat("EXCEL");
    EXPECT_EQ(editor->States().ExcelLabel,
              "Excel opens at most 1,048,576 rows (65,536 before 2007).");
    EXPECT_FALSE(editor->IsSaved());
    const TASCIIRec options = editor->AsciiOptions("EXCEL");
    EXPECT_EQ(options.DateFormat, "YYYY-MM-DD");
    EXPECT_TRUE(options.DateTimeOne);
    EXPECT_EQ(options.Separator, "\t");
    EXPECT_TRUE(options.OutputHeader);
    EXPECT_EQ(options.HeaderPos, "TOP");
    EXPECT_FALSE(options.HeaderText);
    EXPECT_TRUE(options.CustomHeader);
    EXPECT_TRUE(options.OutputLatitude);
    EXPECT_EQ(store.GetAsciiOptions(0, "EXCEL").DateFormat, "MM/DD/YYYY");
    ASSERT_TRUE(editor->Save());
    EXPECT_EQ(store.GetAsciiOptions(0, "EXCEL"), options);
    EXPECT_EQ(store.GetGroup(0).OutputFile, folder.File("out.xls"));
    editor->ChooseFormat("ASCII");
    // Leaving EXCEL clears the label about row limits.
    EXPECT_EQ(editor->States().ExcelLabel, "");
}

// With a second database in use, Save first needs a data interval, then Add Missing records
// checked. Each refusal shows its own message and focuses its control.
TEST_F(GroupEditorTest, SecondDatabaseTestsInOrder) {
    Open({Group("1")});
    editor->SetSecondDatabaseInUse(true);
    EXPECT_FALSE(editor->Save());
    EXPECT_EQ(editor->Focus(), TEditorControl::DataInterval);
    editor->SetDataInterval("01:00:00");
    EXPECT_FALSE(editor->Save());
    EXPECT_EQ(editor->Focus(), TEditorControl::AddMissingRecords);
    editor->ClickAddMissingRecords(true);
    EXPECT_TRUE(editor->Save());
    EXPECT_EQ(prompts.Shown(),
              Errors({"Please specify Data Interval when using second database.",
                      "Add Missing records must be checked when using second database."}));
}

// An empty selection list fails Save before anything is stored: group, site list, host and file
// stay as they were, and the group stays unsaved.
TEST_F(GroupEditorTest, FailingSaveChangesNothing) {
    Open({Group("1")});
    const std::string before = ReadBytes(path);
    const TIniRecord stored = store.GetGroup(0);
    const TSiteList sites = *store.GetSiteList(0);
    Edit([](TGroupFields& f) {
        f.Enable = true;
        f.Run = "notify";
    });
    editor->SetEntries({});
    EXPECT_FALSE(editor->Save());
    EXPECT_EQ(prompts.Shown(), Errors({SitesText}));
    EXPECT_EQ(editor->Focus(), TEditorControl::SelectionList);
    EXPECT_FALSE(editor->IsSaved());
    EXPECT_EQ(store.GetGroup(0), stored);
    EXPECT_EQ(*store.GetSiteList(0), sites);
    EXPECT_TRUE(host.handOvers.empty());

    // Nor does a new group whose save fails enter the store or the names handed.
    prompts.Answer(TPromptKind::InformationYesNo, true);
    ASSERT_TRUE(editor->New());
    // A lone "/" holds no file name, so Save asks for one and focuses the output box.
    Edit([](TGroupFields& f) { f.OutputFile.assign(1, '/'); });
    editor->SetEntries({"A.Stage"});
    EXPECT_FALSE(editor->Save());
    EXPECT_EQ(editor->Focus(), TEditorControl::OutputFile);
    EXPECT_EQ(prompts.Shown().back(),
              (TPrompt{TPromptKind::Error, "Please assign Output File name."}));
    EXPECT_EQ(store.GroupCount(), 1);
    EXPECT_EQ(editor->SavedNames(), (std::vector<std::string>{"1"}));
    EXPECT_TRUE(host.handOvers.empty());
    EXPECT_EQ(ReadBytes(path), before);
}

// A relative output path is stored under the host's home folder and shown so;
// an absolute one is stored as typed.
TEST_F(GroupEditorTest, RelativeOutputPathIsStoredUnderTheHomeFolder) {
    const std::string home = folder.File("home") + "/";
    std::filesystem::create_directories(home + "sub");
    host.home = home;
    // "./sub/../flows" resolves to home + "flows.txt", with ".txt" added. The empty case types the
    // absolute stored path instead.
    const struct {
        const char* typed;
        std::string stored;
    } cases[] = {{"out", home + "out.txt"},
                 {"sub/levels.csv", home + "sub/levels.csv"},
                 {"./sub/../flows", home + "flows.txt"},
                 {"", folder.File("abs.txt")}};
    Open({Group("1")});
    for (const auto& c : cases) {
        // With no typed text the case types its stored absolute path, which must come back
        // unchanged.
        const std::string typed = *c.typed != 0 ? c.typed : c.stored;
        TGroupFields fields = editor->Fields();
        fields.OutputFile = typed;
        editor->Edit(fields);
        ASSERT_TRUE(editor->Save()) << typed;
        EXPECT_EQ(editor->Fields().OutputFile, c.stored) << typed;
        EXPECT_EQ(store.GetGroup(0).OutputFile, c.stored) << typed;
        EXPECT_EQ(Reload().Records.at(0).OutputFile, c.stored) << typed;
    }
}

// A missing folder in the output path is asked about. No refuses the save, creates nothing and
// keeps the stored name. Yes creates the folder and stores the name with ".txt" added.
TEST_F(GroupEditorTest, MissingOutputFolderIsCreatedOnlyWhenWanted) {
    Open({Group("1")});
    const std::string folderName = folder.File("new");
    TGroupFields fields = editor->Fields();
    fields.OutputFile = folderName + "/stage";
    editor->Edit(fields);
    prompts.Answer(TPromptKind::CreateFolder, false);
    EXPECT_FALSE(editor->Save());
    EXPECT_EQ(editor->Focus(), TEditorControl::OutputFile);
    EXPECT_FALSE(std::filesystem::exists(folderName));
    EXPECT_EQ(store.GetGroup(0).OutputFile, folder.File("out.txt"));
    prompts.Answer(TPromptKind::CreateFolder, true);
    EXPECT_TRUE(editor->Save());
    EXPECT_TRUE(std::filesystem::is_directory(folderName));
    EXPECT_EQ(store.GetGroup(0).OutputFile, folderName + "/stage.txt");
    EXPECT_EQ(prompts.Shown().at(0).text,
              folderName + "\r\nDirectory does not exist.  Do you wish to create it?");
}

// A confirmed delete of the only group leaves nothing shown and details disabled. The host gets an
// empty table, and the file has zero groups and no group section.
TEST_F(GroupEditorTest, DeleteTheOnlyGroupOnTheFile) {
    Open({Group("1")});
    prompts.Answer(TPromptKind::ConfirmationYesNo, true);
    ASSERT_TRUE(editor->Delete());
    EXPECT_EQ(prompts.Shown().at(0).text, "Are you sure you want to delete the Poll Group \"1\"?");
    EXPECT_TRUE(editor->Names().empty());
    EXPECT_EQ(editor->ShownGroup(), -1);
    EXPECT_FALSE(editor->States().DetailsEnabled);
    EXPECT_EQ(store.GroupCount(), 0);
    ASSERT_EQ(host.handOvers.size(), 1u);
    EXPECT_EQ(host.handOvers[0].ExportRecord, (TExportIniRec{0, ""}));
    EXPECT_TRUE(host.handOvers[0].Records.empty());
    const std::string text = ReadBytes(path);
    // The file is upper-cased before the search, so the check holds whatever case the section
    // heading is written in.
    EXPECT_EQ(AsciiUpper(text).find("[POLLGROUP:1]"), std::string::npos);
    EXPECT_NE(text.find("TotalPollGroups=0\r\n"), std::string::npos);
    EXPECT_NE(text.find("PollGroups=\r\n"), std::string::npos);
    EXPECT_TRUE(Reload().Names.empty());
}

// Deleting index 1 of four shows whatever moved into index 1, here "3" with its own Run, in both
// the window and the store, saved.
TEST_F(GroupEditorTest, DeleteShowsTheGroupThatTookThePlaceUnlessItIsTheLast) {
    TStoredGroup third = Group("3");
    third.record.Run = "third";
    Open({Group("1"), Group("2"), third, Group("4")});
    ASSERT_TRUE(editor->ChooseGroup(1));
    prompts.Answer(TPromptKind::ConfirmationYesNo, true);
    ASSERT_TRUE(editor->Delete());
    EXPECT_EQ(editor->Names(), (std::vector<std::string>{"1", "3", "4"}));
    EXPECT_EQ(editor->ShownGroup(), 1);
    EXPECT_EQ(editor->Fields().Run, "third");
    EXPECT_EQ(store.GetGroup(1).Run, "third");
    EXPECT_TRUE(editor->IsSaved());
    const TPollGroupTable loaded = Reload();
    EXPECT_EQ(loaded.Names, (std::vector<std::string>{"1", "3", "4"}));
    EXPECT_EQ(loaded.Records[1].Run, "third");

    // The second-to-last: the last moves into its place.
    prompts.Answer(TPromptKind::ConfirmationYesNo, true);
    ASSERT_TRUE(editor->Delete());
    EXPECT_EQ(editor->Names(), (std::vector<std::string>{"1", "4"}));
    EXPECT_EQ(editor->ShownGroup(), 1);

    // With "4" shown at index 1 as the last group, deleting it leaves index 0 as the only group to
    // show.
    prompts.Answer(TPromptKind::ConfirmationYesNo, true);
    ASSERT_TRUE(editor->Delete());
    EXPECT_EQ(editor->Names(), (std::vector<std::string>{"1"}));
    EXPECT_EQ(editor->ShownGroup(), 0);
}

// The SHEF options a Configure of the shown group hands to its dialog.
TShefRec ShefOptionsOffered(TGroupEditor& editor) {
    TShefRec offered;
    TOptionDialogs dialogs;
    // The dialog records the options it is handed and accepts without changing them.
    dialogs.Shef = [&offered](TShefRec& options) {
        offered = options;
        return true;
    };
    editor.Configure(dialogs);
    return offered;
}

// Makes a SHEF ".E" group with a 900-second data interval, which that format needs to save, and
// time zone EST.
TStoredGroup ShefEGroup(TStoredGroup group) {
    group.record.DataInterval = 900;
    group.shef.SHEFFormat = ".E";
    group.shef.TimeZone = "EST";
    return group;
}

// A SHEF .E group deleted before an ASCII group leaves its options to
// nobody: the ASCII group may align its data, and switched to SHEF it starts
// from the defaults, not from ".E" and the deleted group's time zone.
TEST_F(GroupEditorTest, DeletedShefGroupLeavesItsOptionsToNobody) {
    Open({ShefEGroup(Group("1", "SHEF")), Group("2")});
    EXPECT_FALSE(editor->States().AlignDataEnabled);
    prompts.Answer(TPromptKind::ConfirmationYesNo, true);
    ASSERT_TRUE(editor->Delete());
    ASSERT_EQ(editor->Names(), std::vector<std::string>{"2"});
    EXPECT_TRUE(editor->States().AlignDataEnabled);
    Edit([](TGroupFields& f) { f.Format = "SHEF"; });
    EXPECT_TRUE(editor->States().AlignDataEnabled);
    EXPECT_EQ(ShefOptionsOffered(*editor), ShefDefaults());
    ASSERT_TRUE(editor->Save());
    TIniSetup fileSetup;
    TGroupStore fileStore;
    TPollGroupTable loaded;
    ASSERT_TRUE(LoadPollGroups(fileSetup, fileStore, path, loaded));
    EXPECT_EQ(loaded.Records.at(0).Format, "SHEF");
    EXPECT_EQ(fileStore.GetShefOptions(0), ShefDefaults());
}

// Align Data in Time is disabled exactly while the shown group is a SHEF .E
// group, whatever group was shown before.
TEST_F(GroupEditorTest, AlignDataIsDisabledOnlyForAShefEGroup) {
    Open({ShefEGroup(Group("1", "SHEF")), Group("2")});
    const auto alignEnabled = [this] { return editor->States().AlignDataEnabled; };
    EXPECT_FALSE(alignEnabled());
    Edit([](TGroupFields& f) { f.Format = "ASCII"; });
    EXPECT_TRUE(alignEnabled()) << "switched to ASCII";
    Edit([](TGroupFields& f) { f.Format = "SHEF"; });
    EXPECT_FALSE(alignEnabled()) << "back to SHEF";
    prompts.Answer(TPromptKind::InformationYesNo, true);
    ASSERT_TRUE(editor->New());
    EXPECT_TRUE(alignEnabled()) << "a new group";
    prompts.Answer(TPromptKind::InformationYesNo, true);
    ASSERT_TRUE(editor->ChooseGroup(0));
    EXPECT_FALSE(alignEnabled()) << "the SHEF .E group shown again";
    ASSERT_TRUE(editor->ChooseGroup(1));
    EXPECT_TRUE(alignEnabled()) << "the ASCII group";
}

// A copy takes the options of its source's format; a copy given up leaves
// nothing to the next group made in its place, nor does a deletion of all.
TEST_F(GroupEditorTest, CopiesNewGroupsAndDeleteAllStartFromTheirOwnOptions) {
    Open({Group("1"), ShefEGroup(Group("2", "SHEF"))});
    ASSERT_TRUE(editor->ChooseGroup(1));
    ASSERT_TRUE(editor->Copy());
    EXPECT_FALSE(editor->States().AlignDataEnabled);
    // The copy of the SHEF group carries its ".E" options, so align data is disabled for it too.
    EXPECT_EQ(editor->ShefOptions(), ShefEGroup(Group("2", "SHEF")).shef);
    prompts.Answer(TPromptKind::InformationYesNo, true);
    ASSERT_TRUE(editor->ChooseGroup(0));
    ASSERT_TRUE(editor->Copy());
    // The copy of the ASCII group, switched to SHEF, is offered the SHEF defaults.
    Edit([](TGroupFields& f) { f.Format = "SHEF"; });
    EXPECT_EQ(ShefOptionsOffered(*editor), ShefDefaults()) << "a copy of the ASCII group";

    prompts.Answer(TPromptKind::ConfirmationYesNo, true);
    ASSERT_TRUE(editor->DeleteAll());
    prompts.Answer(TPromptKind::InformationYesNo, true);
    ASSERT_TRUE(editor->New());
    Edit([](TGroupFields& f) { f.Format = "SHEF"; });
    EXPECT_EQ(ShefOptionsOffered(*editor), ShefDefaults()) << "a new group after Delete All";
}

// Delete drops a group never saved and changes nothing else: store, host and file are untouched,
// and the group shown before returns saved.
TEST_F(GroupEditorTest, DeleteOfANeverSavedGroupOnlyDropsIt) {
    Open({Group("1")});
    const std::string before = ReadBytes(path);
    // Group 1 is unchanged, so New asks nothing; the one answer scripted is Delete's confirmation.
    ASSERT_TRUE(editor->New());
    prompts.Answer(TPromptKind::ConfirmationYesNo, true);
    ASSERT_TRUE(editor->Delete());
    EXPECT_EQ(editor->Names(), (std::vector<std::string>{"1"}));
    EXPECT_EQ(editor->ShownGroup(), 0);
    EXPECT_FALSE(editor->IsNewGroup());
    EXPECT_TRUE(editor->IsSaved());
    EXPECT_EQ(store.GroupCount(), 1);
    EXPECT_TRUE(host.handOvers.empty());
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(GroupEditorTest, DeleteAllOnTheFile) {
    Open({Group("1"), Group("2")});
    // Taken before the delete, to show that DeleteAll empties the site-list objects themselves,
    // not only the table's pointers.
    const TSiteListPtr firstSites = table.SiteLists[0];
    prompts.Answer(TPromptKind::ConfirmationYesNo, true);
    ASSERT_TRUE(editor->DeleteAll());
    EXPECT_EQ(prompts.Shown().at(0).text, "Are you sure you want to delete all the Poll Groups?");
    EXPECT_TRUE(editor->Names().empty());
    EXPECT_TRUE(editor->SavedNames().empty());
    EXPECT_FALSE(editor->States().DetailsEnabled);
    EXPECT_EQ(store.GroupCount(), 0);
    EXPECT_TRUE(firstSites->empty());
    ASSERT_EQ(host.handOvers.size(), 1u);
    EXPECT_EQ(host.handOvers[0].ExportRecord, (TExportIniRec{0, ""}));
    const std::string text = AsciiUpper(ReadBytes(path));
    EXPECT_EQ(text.find("[POLLGROUP:"), std::string::npos);
    EXPECT_NE(text.find("TOTALPOLLGROUPS=0\r\n"), std::string::npos);
    EXPECT_TRUE(Reload().Names.empty());
}

// The copy takes the next free name, "3", at index 2, unsaved, with the source's fields, entries
// and ASCII options. It is not in the store until Save.
TEST_F(GroupEditorTest, CopyMakesAnUnsavedGroupWithTheSourcesSettings) {
    TStoredGroup source = Group("1");
    source.record.Run = "notify";
    source.record.DataInterval = 900;
    source.ascii.CustomText1 = "Stage export";
    Open({source, Group("2")});
    TGroupFields shown = editor->Fields();
    ASSERT_TRUE(editor->Copy());
    // The copy writes a file of its own, named after it.
    const std::filesystem::path sourceFile(shown.OutputFile);
    // "_3" goes before the extension in the source's folder, e.g. "out.txt" becomes "out_3.txt".
    shown.OutputFile = (sourceFile.parent_path() /
                        (sourceFile.stem().string() + "_3" + sourceFile.extension().string()))
                           .string();
    EXPECT_EQ(editor->Names(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(editor->ShownGroup(), 2);
    EXPECT_TRUE(editor->IsNewGroup());
    EXPECT_FALSE(editor->IsSaved());
    EXPECT_EQ(editor->Fields(), shown);
    EXPECT_EQ(editor->Entries(), (std::vector<std::string>{"A.Stage", "A.Rain"}));
    EXPECT_EQ(editor->AsciiOptions("ASCII").CustomText1, "Stage export");
    EXPECT_EQ(store.GroupCount(), 2);
    ASSERT_TRUE(editor->Save());
    EXPECT_EQ(store.GetAsciiOptions(2, "ASCII").CustomText1, "Stage export");
    TIniRecord expected = store.GetGroup(0);
    expected.OutputFile = shown.OutputFile;
    // An hourly group keeps no interval of its own: the source's 3600 is not taken.
    expected.Interval = 0;
    EXPECT_EQ(store.GetGroup(2), expected);
    // A distinct site-list object with equal content, so changing one list leaves the other as it
    // was.
    EXPECT_NE(store.GetSiteList(2), store.GetSiteList(0));
    EXPECT_EQ(*store.GetSiteList(2), *store.GetSiteList(0));
}

// With unsaved changes, Copy asks to save first. OK tries the save, which fails on the empty list,
// and Cancel stops; neither makes a copy.
TEST_F(GroupEditorTest, CopyOfUnsavedChangesSavesFirstOrStops) {
    Open({Group("1")});
    // An empty entry list makes the group unsaved and makes every save fail.
    editor->SetEntries({});
    prompts.Answer(TPromptKind::OkCancel, true);
    EXPECT_FALSE(editor->Copy());
    prompts.Answer(TPromptKind::OkCancel, false);
    EXPECT_FALSE(editor->Copy());
    EXPECT_EQ(editor->Names().size(), 1u);
    const std::vector<TPrompt> expected = {{TPromptKind::OkCancel, "Save all current parameters?"},
                                           {TPromptKind::Error, SitesText},
                                           {TPromptKind::OkCancel, "Save all current parameters?"}};
    EXPECT_EQ(prompts.Shown(), expected);
}

// No keeps the edited group shown and unsaved. With Yes after New, the unsaved new group is
// dropped and group 2 is shown.
TEST_F(GroupEditorTest, ChoosingAnotherGroupWithNoKeepsThePrevious) {
    Open({Group("1"), Group("2")});
    Edit([](TGroupFields& f) { f.Run = "edited"; });
    prompts.Answer(TPromptKind::InformationYesNo, false);
    EXPECT_FALSE(editor->ChooseGroup(1));
    EXPECT_EQ(editor->ShownGroup(), 0);
    EXPECT_EQ(editor->Fields().Run, "edited");
    EXPECT_FALSE(editor->IsSaved());

    // With Yes a new group never saved is given up with its changes.
    prompts.Answer(TPromptKind::InformationYesNo, true);
    ASSERT_TRUE(editor->New());
    prompts.Answer(TPromptKind::InformationYesNo, true);
    ASSERT_TRUE(editor->ChooseGroup(1));
    EXPECT_EQ(editor->Names(), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(editor->IsSaved());
    EXPECT_EQ(host.reloads.back(), (std::pair<std::string, std::string>{"", "NV_DATA1"}));
}

// Every save was written when it was made: closing writes nothing, so what
// another program wrote meanwhile stays.
TEST_F(GroupEditorTest, CloseWithoutChangesAsksNothingAndWritesNothing) {
    Open({Group("1"), Group("2", "SHEF")});
    // Another program's content replaces the file after Open; Close with nothing unsaved leaves
    // those bytes as they are.
    const std::string other = "[Export]\r\nTotalPollGroups=0\r\nPollGroups=\r\n\r\n";
    WriteBytes(path, other);
    ASSERT_TRUE(editor->Close());
    EXPECT_TRUE(prompts.Shown().empty());
    EXPECT_EQ(ReadBytes(path), other);
}

// Close asks only while the group is unsaved; No keeps the window open.
TEST_F(GroupEditorTest, CloseWithChangesAsks) {
    Open({Group("1")});
    editor->MarkChanged();
    prompts.Answer(TPromptKind::InformationYesNo, false);
    EXPECT_FALSE(editor->Close());
    prompts.Answer(TPromptKind::InformationYesNo, true);
    EXPECT_TRUE(editor->Close());
}

// Each case saves first so the group starts saved, then changes one field, which must make the
// group unsaved.
TEST_F(GroupEditorTest, EveryFieldChangeMarksTheGroupChanged) {
    Open({Group("1")});
    struct Case {
        const char* field;
        void (*change)(TGroupFields&);
    };
    const std::vector<Case> cases = {
        {"TimeBoundary", [](TGroupFields& f) { f.TimeBoundary = 2; }},
        {"Enable", [](TGroupFields& f) { f.Enable = !f.Enable; }},
        {"DataFlag", [](TGroupFields& f) { f.DataFlag = GoodDataText; }},
        {"FilterFile", [](TGroupFields& f) { f.FilterFile = "north.flt"; }},
        {"IntervalDays", [](TGroupFields& f) { f.IntervalDays.assign(1, '4'); }},
        {"SettleTime", [](TGroupFields& f) { f.SettleTime = "00:05:00"; }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(editor->Save()) << c.field;
        Edit(c.change);
        EXPECT_FALSE(editor->IsSaved()) << c.field;
    }
    ASSERT_TRUE(editor->Save());
    // Unchecking Add Missing records is stored as AllData false.
    editor->ClickAddMissingRecords(false);
    EXPECT_FALSE(editor->IsSaved());
    ASSERT_TRUE(editor->Save());
    EXPECT_EQ(store.GetGroup(0).TimeBoundary, 2);
    EXPECT_FALSE(store.GetGroup(0).AllData);
    // "00:05:00" is stored as 300 seconds.
    EXPECT_EQ(store.GetGroup(0).SettleTime, 300);
}

// A data interval enables Add Missing records and missing data. Setting it back to NoTimeText
// unchecks the box, empties missing data and disables it.
TEST_F(GroupEditorTest, DataIntervalRule) {
    Open({Group("1")});
    editor->SetDataInterval("00:10:00");
    EXPECT_TRUE(editor->States().AddMissingRecordsEnabled);
    EXPECT_TRUE(editor->States().MissingDataEnabled);
    editor->ClickAddMissingRecords(true);
    Edit([](TGroupFields& f) { f.MissingData = "-999"; });
    editor->SetDataInterval(NoTimeText);
    EXPECT_FALSE(editor->Fields().AddMissingRecords);
    EXPECT_TRUE(editor->Fields().MissingData.empty());
    EXPECT_FALSE(editor->States().MissingDataEnabled);
}

// Configure...: the dialog of the format's options works on the store's
// options of the shown group, and what it hands back is stored at once.
TEST_F(GroupEditorTest, ConfigureGoesThroughTheFormatsDialog) {
    // First with no group shown: Configure shows an error and opens no dialog.
    editor = std::make_unique<TGroupEditor>(table, store, setup, path, prompts, host);
    editor->Shown(true);
    TOptionDialogs dialogs;
    std::vector<std::string> opened;
    dialogs.Ascii = [&](const std::string& format, TASCIIRec& options) {
        opened.push_back(format);
        options.Separator = ";";
        return true;
    };
    dialogs.Shef = [&](TShefRec& options) {
        opened.push_back("SHEF");
        options.SHEFFormat = ".E";
        return true;
    };
    editor->Configure(dialogs);
    EXPECT_EQ(prompts.Shown(), Errors({"Please select Poll Group."}));
    EXPECT_TRUE(opened.empty());

    prompts.Forget();
    Open({Group("1"), Group("2", "SHEF")});
    Edit([](TGroupFields& f) { f.DataInterval = "00:15:00"; });
    editor->Configure(dialogs);
    // The window's copy until Save.
    EXPECT_EQ(editor->AsciiOptions("ASCII").Separator, ";");
    EXPECT_EQ(store.GetAsciiOptions(0, "ASCII").Separator, ",");
    EXPECT_TRUE(editor->States().MissingDataEnabled);
    ASSERT_TRUE(editor->Save());
    EXPECT_EQ(store.GetAsciiOptions(0, "ASCII").Separator, ";");
    // Group 2 is SHEF, so the SHEF dialog opens, and its options stay the window's until Save.
    editor->ChooseGroup(1);
    editor->Configure(dialogs);
    EXPECT_EQ(editor->ShefOptions().SHEFFormat, ".E");
    EXPECT_EQ(store.GetShefOptions(1).SHEFFormat, ".A");
    // The ".E" handed back disables align data at once, before any Save, and makes the group
    // unsaved.
    EXPECT_FALSE(editor->States().AlignDataEnabled);
    EXPECT_FALSE(editor->IsSaved());
    // "CSV" has no options dialog here, so Configure shows an error and opens nothing.
    Edit([](TGroupFields& f) { f.Format = "CSV"; });
    editor->Configure(dialogs);
    EXPECT_EQ(opened, (std::vector<std::string>{"ASCII", "SHEF"}));
    EXPECT_EQ(prompts.Shown(), Errors({"Please select Export format."}));
}

// The control characters tried, as the messages name them.
struct ControlCase {
    const char* text;
    const char* named;
};
// "\r\n" is named by its first character, the carriage return.
const std::vector<ControlCase> Controls = {
    {"\r", "a carriage return (0x0D)"},
    {"\n", "a line feed (0x0A)"},
    {"\r\n", "a carriage return (0x0D)"},
    {"\x01", "a control character (0x01)"},
};

// The message of a refused value, built piece by piece: GCC 12 at -O3 warns
// falsely (-Wrestrict) on "\"" + text.
std::string RefusedText(const char* key, const char* named) {
    std::string text(1, '"');
    text += key;
    text += "\" cannot hold ";
    text += named;
    text += '.';
    return text;
}

// A text that would forge a section with a program to run, were it written.
std::string Forged(const std::string& before, const char* control) {
    // E.g. "v" with "\n" gives "v\n[Pollgroup:1]\nRun=touch MARK".
    return before + control + "[Pollgroup:1]" + control + "Run=touch MARK";
}

// A field's key as messages name it, a pointer to that text member of TGroupFields, and the
// control Save must focus.
struct BoxCase {
    const char* key;
    std::string TGroupFields::*field;
    TEditorControl control;
};

// A box holding a control character is refused by Save with a message naming
// its key and the character, the focus on it; nothing is stored, handed
// over or written, closing included.
TEST_F(GroupEditorTest, SaveRefusesControlCharactersInEveryBox) {
    const std::vector<BoxCase> boxes = {
        {"MissingData", &TGroupFields::MissingData, TEditorControl::MissingData},
        {"OutputFile", &TGroupFields::OutputFile, TEditorControl::OutputFile},
        {"Run", &TGroupFields::Run, TEditorControl::Run},
        {"Start", &TGroupFields::Start, TEditorControl::StartTime},
        {"Stop", &TGroupFields::Stop, TEditorControl::StopTime},
        {"FilterFile", &TGroupFields::FilterFile, TEditorControl::FilterFile},
    };
    TStoredGroup group = Group("1");
    group.record.DataInterval = 3600;
    Open({group});
    const std::string before = ReadBytes(path);
    const TIniRecord stored = store.GetGroup(0);
    const TGroupFields shown = editor->Fields();
    for (const BoxCase& box : boxes) {
        for (const ControlCase& c : Controls) {
            const std::string what = std::string(box.key) + " " + c.named;
            // Each case starts from the shown fields, so only one box holds the forged text.
            TGroupFields fields = shown;
            fields.*box.field = Forged(folder.File("v"), c.text);
            editor->Edit(fields);
            EXPECT_FALSE(editor->Save()) << what;
            EXPECT_EQ(prompts.Shown(), Errors({RefusedText(box.key, c.named)})) << what;
            EXPECT_EQ(editor->TakeFocus(), box.control) << what;
            EXPECT_EQ(store.GetGroup(0), stored) << what;
            EXPECT_TRUE(host.handOvers.empty()) << what;
            prompts.Forget();
            // Puts the shown fields back for the next case; the group still counts as edited, so
            // Close asks later.
            editor->Edit(shown);
        }
    }
    prompts.Answer(TPromptKind::InformationYesNo, true);
    EXPECT_TRUE(editor->Close());
    EXPECT_EQ(ReadBytes(path), before);
}

// Like BoxCase for the option records: a key and a pointer to a text member of TASCIIRec or
// TShefRec.
template <typename Options> struct OptionCase {
    const char* key;
    std::string Options::*field;
};

// The format options dialogs' texts are refused alike: the message names the
// key and the character, and the options stored stay as they were.
TEST_F(GroupEditorTest, ConfigureRefusesControlCharactersInEveryOption) {
    const std::vector<OptionCase<TASCIIRec>> ascii = {
        {"HeaderPos", &TASCIIRec::HeaderPos},     {"CustomText1", &TASCIIRec::CustomText1},
        {"CustomText2", &TASCIIRec::CustomText2}, {"DateFormat", &TASCIIRec::DateFormat},
        {"TimeFormat", &TASCIIRec::TimeFormat},   {"ExtraField", &TASCIIRec::ExtraField},
        {"Separator", &TASCIIRec::Separator}};
    const std::vector<OptionCase<TShefRec>> shef = {{"SHEFFormat", &TShefRec::SHEFFormat},
                                                    {"TimeZone", &TShefRec::TimeZone},
                                                    {"CustomText1", &TShefRec::CustomText1},
                                                    {"CustomText2", &TShefRec::CustomText2}};
    Open({Group("1"), Group("2", "SHEF")});
    const TASCIIRec storedAscii = store.GetAsciiOptions(0, "ASCII");
    const TShefRec storedShef = store.GetShefOptions(1);
    for (const ControlCase& c : Controls) {
        for (const OptionCase<TASCIIRec>& option : ascii) {
            TOptionDialogs dialogs;
            dialogs.Ascii = [&](const std::string&, TASCIIRec& options) {
                options.*option.field = Forged("v", c.text);
                return true;
            };
            // The dialog hands back a forged value. Configure refuses it, and the window's options
            // stay equal to those stored.
            editor->Configure(dialogs);
            EXPECT_EQ(prompts.Shown(), Errors({RefusedText(option.key, c.named)}))
                << option.key << " " << c.named;
            EXPECT_EQ(editor->AsciiOptions("ASCII"), storedAscii) << option.key;
            prompts.Forget();
        }
    }
    // A tab chosen as the separator is held as "TAB", and taken.
    TOptionDialogs tab;
    tab.Ascii = [](const std::string&, TASCIIRec& options) {
        options.Separator.assign(1, '\t');
        return true;
    };
    editor->Configure(tab);
    EXPECT_TRUE(prompts.Shown().empty());
    EXPECT_EQ(editor->AsciiOptions("ASCII").Separator, "\t");
    ASSERT_TRUE(editor->Save());
    EXPECT_EQ(store.GetAsciiOptions(0, "ASCII").Separator, "\t");

    // Group 2 is SHEF; ChooseGroup asks nothing, since the save left group 1 saved.
    ASSERT_TRUE(editor->ChooseGroup(1));
    for (const ControlCase& c : Controls) {
        for (const OptionCase<TShefRec>& option : shef) {
            TOptionDialogs dialogs;
            dialogs.Shef = [&](TShefRec& options) {
                options.*option.field = Forged("v", c.text);
                return true;
            };
            editor->Configure(dialogs);
            EXPECT_EQ(prompts.Shown(), Errors({RefusedText(option.key, c.named)}))
                << option.key << " " << c.named;
            EXPECT_EQ(editor->ShefOptions(), storedShef) << option.key;
            prompts.Forget();
        }
    }
}

// Names the settings file cannot hold are refused by New and Copy alike,
// with the reason, and no group is made.
TEST_F(GroupEditorTest, NewAndCopyRefuseNamesTheFileCannotHold) {
    std::vector<std::pair<std::string, std::string>> cases;
    for (const ControlCase& c : Controls) {
        // Each control character is tried inside a name twice: once after a letter and once after
        // a digit.
        cases.emplace_back(std::string("a") + c.text + "b", std::string("holds ") + c.named);
        cases.emplace_back(std::string("1") + c.text + "x", std::string("holds ") + c.named);
    }
    cases.emplace_back("", "is empty");
    cases.emplace_back("a,b", "holds a \",\", which separates the names in \"PollGroups\"");
    for (const char* name : {"a[b", "a]b"})
        cases.emplace_back(name, "holds a \"[\" or \"]\", which would end its section heading");
    for (const char* name : {" a", "a "})
        cases.emplace_back(name, "begins or ends with a blank");
    Open({Group("1")});
    for (const auto& [name, reason] : cases) {
        // EscapeControls gives the name in the form the message quotes.
        const std::string shownName = EscapeControls(name);
        const std::string message =
            "\"" + shownName + "\" cannot name a poll group: it " + reason + ".";
        // New and Copy each show the same message, so two are expected per name, and neither adds
        // a group.
        EXPECT_FALSE(editor->New(name)) << shownName;
        EXPECT_FALSE(editor->Copy(name)) << shownName;
        EXPECT_EQ(prompts.Shown(), Errors({message, message})) << shownName;
        EXPECT_EQ(editor->Names(), (std::vector<std::string>{"1"})) << shownName;
        EXPECT_FALSE(editor->IsNewGroup()) << shownName;
        prompts.Forget();
    }
    EXPECT_EQ(store.GroupCount(), 1);
}

// Leaving the filter file box loads the offered sites with it, or says that
// there is no database to load them from.
TEST_F(GroupEditorTest, LeavingTheFilterFileReloadsOnlyWhenConnected) {
    Open({Group("1")});
    host.reloads.clear();
    Edit([](TGroupFields& f) { f.FilterFile = "north.flt"; });
    editor->LeaveFilterFile();
    EXPECT_EQ(host.reloads, (decltype(host.reloads){{"north.flt", "NV_DATA1"}}));
    // Once disconnected, leaving the box shows the not-connected error instead of a reload.
    editor->SetConnected(false);
    editor->LeaveFilterFile();
    EXPECT_EQ(host.reloads.size(), 1u);
    EXPECT_EQ(prompts.Shown(), Errors({"Database is not connected."}));
}

} // namespace

// A save writes only its own group and keeps what another program wrote
// meanwhile; a group that program changed is not written over unasked.
TEST_F(GroupEditorTest, ASaveMergesIntoTheFileAsItIsNow) {
    Open({Group("1"), Group("2")});
    // After the editor has read the file, another program changes group 2's missing data and
    // enable flag.
    ChangeInFile("2", [](TIniRecord& record) {
        record.MissingData = "-1";
        record.Enable = false;
    });
    // Saving group 1 merges into the file as it is now, so group 2 keeps the other program's
    // values.
    Edit([](TGroupFields& f) { f.Run = "first"; });
    ASSERT_TRUE(editor->Save());
    TPollGroupTable loaded = Reload();
    EXPECT_EQ(loaded.Records[0].Run, "first");
    EXPECT_EQ(loaded.Records[1].MissingData, "-1");
    EXPECT_FALSE(loaded.Records[1].Enable);

    // The window still shows group 2 as it read it: Cancel writes nothing.
    ASSERT_TRUE(editor->ChooseGroup(1));
    Edit([](TGroupFields& f) {
        f.Run = "second";
        f.Enable = true;
    });
    const std::string before = ReadBytes(path);
    prompts.Answer(TChangedGroupChoice::Cancel);
    EXPECT_FALSE(editor->Save());
    EXPECT_EQ(prompts.Shown().back(),
              (TPrompt{TPromptKind::ChangedGroup,
                       ChangedText("2", "changed", "saves the changes made here over it.")}));
    EXPECT_FALSE(editor->IsSaved());
    EXPECT_EQ(ReadBytes(path), before);

    // Reload shows the file's group, in the store and the main window too.
    prompts.Answer(TChangedGroupChoice::Reload);
    // After Reload, Save returns false yet the group is saved. The window, store and handed table
    // show the file's group, and nothing is written.
    EXPECT_FALSE(editor->Save());
    EXPECT_TRUE(editor->IsSaved());
    EXPECT_EQ(editor->Fields().MissingData, "-1");
    EXPECT_FALSE(editor->Fields().Enable);
    // Run is empty because the file's group 2 has none; the edits made here are given up.
    EXPECT_EQ(editor->Fields().Run, "");
    EXPECT_EQ(store.GetGroup(1).MissingData, "-1");
    ASSERT_FALSE(host.handOvers.empty());
    EXPECT_EQ(host.handOvers.back().Records[1].MissingData, "-1");
    EXPECT_EQ(ReadBytes(path), before);

    // Now read, the group saves without a question.
    Edit([](TGroupFields& f) { f.Run = "second"; });
    ASSERT_TRUE(editor->Save());
    loaded = Reload();
    EXPECT_EQ(loaded.Records[1].Run, "second");
    EXPECT_EQ(loaded.Records[1].MissingData, "-1");

    // Overwrite writes the window's group over the other program's.
    ChangeInFile("2", [](TIniRecord& record) { record.Run = "theirs"; });
    Edit([](TGroupFields& f) { f.Run = "mine"; });
    prompts.Answer(TChangedGroupChoice::Overwrite);
    ASSERT_TRUE(editor->Save());
    EXPECT_EQ(Reload().Records[1].Run, "mine");
    // A start moved by an export elsewhere is no change of the group.
    ChangeInFile("2", [](TIniRecord& record) { record.Start = "01/02/2026 03:00:00"; });
    Edit([](TGroupFields& f) { f.Run = "again"; });
    // Only Start changed in the file, so Save succeeds with no ChangedGroup answer scripted.
    ASSERT_TRUE(editor->Save());
}

// The group list is merged too: a group another program added stays, and a
// group it deleted is not brought back unasked.
TEST_F(GroupEditorTest, GroupsAddedOrDeletedElsewhereStaySo) {
    Open({Group("1"), Group("2")});
    {
        // Another program adds group "9" and deletes group "2", leaving "1" and "9" in the file.
        TIniSetup other;
        TGroupStore otherStore;
        TPollGroupTable groups;
        ASSERT_TRUE(LoadPollGroups(other, otherStore, path, groups));
        otherStore.PutGroup(Record(), 2);
        otherStore.PutSiteList(std::make_shared<TSiteList>(TSiteList{{1, "B", "Flow"}}), 2);
        otherStore.DeleteGroup(1);
        ASSERT_TRUE(
            otherStore.SaveAllGroups(other, path, {2, "1,9"}, {"Pollgroup:1", "Pollgroup:9"}));
    }
    // New takes the given name. The save adds "N" after the file's own groups, keeping "9" and not
    // bringing "2" back.
    ASSERT_TRUE(editor->New("N"));
    Edit([](TGroupFields& f) { f.OutputFile = "/tmp/n.txt"; });
    editor->SetEntries({"A.Stage"});
    ASSERT_TRUE(editor->Save());
    EXPECT_EQ(Reload().Names, (std::vector<std::string>{"1", "9", "N"}));

    // Group "2", shown at index 1, was deleted in the file. Reload drops it from the window and
    // the store and writes nothing.
    ASSERT_TRUE(editor->ChooseGroup(1));
    Edit([](TGroupFields& f) { f.Run = "back"; });
    prompts.Answer(TChangedGroupChoice::Reload);
    EXPECT_FALSE(editor->Save());
    EXPECT_EQ(prompts.Shown().back().text,
              ChangedText("2", "deleted", "saves the changes made here over it."));
    EXPECT_EQ(editor->Names(), (std::vector<std::string>{"1", "N"}));
    EXPECT_EQ(store.GroupCount(), 2);
    EXPECT_EQ(Reload().Names, (std::vector<std::string>{"1", "9", "N"}));

    prompts.Answer(TPromptKind::ConfirmationYesNo, true);
    // DeleteAll removes only the groups this window holds, so "9" from the other program stays.
    ASSERT_TRUE(editor->DeleteAll());
    EXPECT_EQ(Reload().Names, (std::vector<std::string>{"9"}));
}

// A format's preset and the options dialogs change only the window's copy:
// given up, the group store and the file keep the group's own options.
TEST_F(GroupEditorTest, OptionsChangedButNotSavedStayInTheWindow) {
    Open({Group("1"), Group("2")});
    const std::string before = ReadBytes(path);
    const TASCIIRec stored = store.GetAsciiOptions(0, "ASCII");
    // The EXCEL preset stays in the window's options after switching back to ASCII.
    editor->ChooseFormat("EXCEL");
    editor->ChooseFormat("ASCII");
    EXPECT_EQ(editor->AsciiOptions("ASCII").DateFormat, "YYYY-MM-DD");
    EXPECT_EQ(store.GetAsciiOptions(0, "ASCII"), stored);
    prompts.Answer(TPromptKind::InformationYesNo, true);
    ASSERT_TRUE(editor->ChooseGroup(1));
    EXPECT_EQ(store.GetAsciiOptions(0, "ASCII"), stored);
    ASSERT_TRUE(editor->ChooseGroup(0));
    EXPECT_EQ(editor->AsciiOptions("ASCII"), stored);
    editor->ChooseFormat("EXCEL");
    prompts.Answer(TPromptKind::InformationYesNo, true);
    // The Yes gives up the preset changes; neither the store nor the file ever took them.
    ASSERT_TRUE(editor->Close());
    EXPECT_EQ(store.GetAsciiOptions(0, "ASCII"), stored);
    EXPECT_EQ(ReadBytes(path), before);
}

// A save that cannot write the file leaves the group unsaved with the
// reason, and closing then asks before the changes are given up.
TEST_F(GroupEditorTest, AFailedWriteKeepsTheChangesInTheWindow) {
    Open({Group("1")});
    const TIniRecord stored = store.GetGroup(0);
    // The file's place taken by a folder that is not empty: no save can replace it.
    std::filesystem::remove(path);
    std::filesystem::create_directories(path + "/held");
    Edit([](TGroupFields& f) { f.Run = "notify"; });
    EXPECT_FALSE(editor->Save());
    ASSERT_EQ(prompts.Shown().size(), 1u);
    const std::string& message = prompts.Shown()[0].text;
    // The message starts with the file name and goes on with a reason, which the length check
    // proves is not empty.
    EXPECT_EQ(message.rfind("The settings file \"" + path + "\" could not be written: ", 0), 0u)
        << message;
    EXPECT_GT(message.size(),
              ("The settings file \"" + path + "\" could not be written: .").size());
    EXPECT_FALSE(editor->IsSaved());
    EXPECT_EQ(store.GetGroup(0), stored);
    EXPECT_TRUE(host.handOvers.empty());

    // No to giving up the changes keeps the window open with the group unsaved.
    prompts.Answer(TPromptKind::ConfirmationYesNo, false);
    EXPECT_FALSE(editor->Close());
    EXPECT_NE(prompts.Shown().back().text.find("Close the window and give them up?"),
              std::string::npos);
    // With the folder gone and the file rewritten, the same unsaved changes now save.
    std::filesystem::remove_all(path);
    Write({Group("1")});
    ASSERT_TRUE(editor->Save());
    EXPECT_EQ(Reload().Records[0].Run, "notify");
    EXPECT_TRUE(editor->Close());
}

// Save's extension rule follows a format or a file chosen now; a stored name
// stays when neither changed, and a name stored otherwise than typed is said.
TEST_F(GroupEditorTest, TheOutputFileChangesOnlyWhenItsFormatOrNameDoes) {
    TStoredGroup rain = Group("1", "EXCEL");
    rain.record.OutputFile = folder.File("rain.txt");
    Open({rain});
    // Changing only the base time keeps the stored "rain.txt" on an EXCEL group, and nothing is
    // said.
    Edit([](TGroupFields& f) { f.BaseTime = "07:00:00"; });
    ASSERT_TRUE(editor->Save());
    EXPECT_TRUE(prompts.Shown().empty());
    EXPECT_EQ(editor->Fields().OutputFile, folder.File("rain.txt"));
    EXPECT_EQ(Reload().Records[0].OutputFile, folder.File("rain.txt"));

    struct Case {
        const char* format;
        std::string typed;
        std::string stored;
    };
    // EXCEL gives "rain" ".xls". ASCII keeps a typed ".xls", and so does EXCEL. SHEF gives "level"
    // ".shf", and EXCEL replaces that ".shf" with ".xls".
    const std::vector<Case> cases = {
        {"EXCEL", folder.File("rain"), folder.File("rain.xls")},
        {"ASCII", folder.File("rain.xls"), folder.File("rain.xls")},
        {"EXCEL", folder.File("rain.xls"), folder.File("rain.xls")},
        {"SHEF", folder.File("level"), folder.File("level.shf")},
        {"EXCEL", folder.File("level.shf"), folder.File("level.xls")},
    };
    for (const Case& c : cases) {
        prompts.Forget();
        TGroupFields fields = editor->Fields();
        fields.Format = c.format;
        fields.OutputFile = c.typed;
        if (fields.Format == "SHEF")
            fields.DataInterval = "01:00:00";
        editor->Edit(fields);
        ASSERT_TRUE(editor->Save()) << c.typed;
        EXPECT_EQ(Reload().Records[0].OutputFile, c.stored) << c.typed;
        // An Adjusted prompt with the stored name appears only when that name differs from the
        // typed one.
        const std::vector<TPrompt> said =
            c.typed == c.stored
                ? std::vector<TPrompt>{}
                : std::vector<TPrompt>{
                      {TPromptKind::Adjusted, "Output File saved as \"" + c.stored + "\"."}};
        EXPECT_EQ(prompts.Shown(), said) << c.typed;
    }
}
