/*
 * Drives the scheduler inside a whole TAppCore on a SQLite test database whose clock is the
 * fixture's now_, and checks its behaviour through posted status lines, written export files, the
 * rewritten settings text and the timer's state. Load writes a settings file from the given groups
 * plus a database section and starts the core on it, so a test that needs a different start-up
 * time sets now_ before calling Load. Many tests install a message pump on the engine's report to
 * act from inside a running export, which is how stops, clock changes and nested events are
 * reached mid-run. Error boxes are captured instead of shown, so a test can count which failures
 * reached one.
 */
#include "tests/core/CoreTestSupport.h"

#include "app/core/AppCore.h"
#include "support/UserMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A core on a SQLite database with the fixture's rows, whose clock the test sets.
class SchedulerTest : public ::testing::Test {
  protected:
    // The fixture rows are written in the constructor, before SetUp, so the database holds them
    // before any test calls Load.
    SchedulerTest() : source_(Backend::Sqlite) { source_.Database().Execute(CoreRows); }
    void SetUp() override {
        // boxes_ collects each error-box text; TearDown clears the handler so later tests do not
        // push into a destroyed fixture.
        SetErrorMessageHandler([this](const std::string& text) { boxes_.push_back(text); });
    }
    void TearDown() override {
        // observer_ is declared after core_ and is therefore destroyed first; detaching it here
        // keeps the core from posting to it while core_ is torn down.
        core_.SetObserver(nullptr);
        SetErrorMessageHandler(nullptr);
    }

    // An empty databases argument takes the section from the test source, while a given text
    // replaces it wholly, as the failed-connection test does. settingsText_ keeps what was written
    // so tests can compare the rewritten file through WithStarts.
    void Load(const std::vector<std::pair<std::string, TKeys>>& groups,
              const std::string& databases = {}) {
        settingsText_ =
            GroupsText(groups) + (databases.empty() ? DatabaseText(source_) : databases);
        WriteFileText(settings_, settingsText_);
        core_.SetObserver(&observer_);
        core_.Start(settings_);
    }
    // An enabled hourly group due at a quarter past, writing name + ".txt".
    TKeys Hourly(const std::string& name, const std::string& baseTime = "00:15:00") {
        return GroupKeys("ASCII", folder_.File(name + ".txt"), {"A.Stage"},
                         {{"Enable", "YES"}, {"TypeInterval", "0"}, {"BaseTime", baseTime}});
    }
    int Count(const std::string& message) const {
        return static_cast<int>(
            std::count(observer_.posted.begin(), observer_.posted.end(), message));
    }
    // A missing message yields posted.size(), so EXPECT_LT only proves order when the later
    // message is known to be present; the ExportNow test checks that separately.
    size_t Position(const std::string& message) const {
        return static_cast<size_t>(
            std::find(observer_.posted.begin(), observer_.posted.end(), message) -
            observer_.posted.begin());
    }
    bool Exists(const std::string& name) const {
        return std::filesystem::exists(folder_.File(name));
    }
    TScheduler& Scheduler() { return core_.Scheduler(); }

    TestDataSource source_;
    TempFolder folder_;
    std::string settings_ = folder_.File("ZURarezi.NFG");
    std::string settingsText_;
    // One second before the 10:15:00 slot, so a freshly loaded quarter-past group arms the timer
    // for 1000 ms.
    TimeValue now_ = At(2004, 1, 5, 10, 14, 59);
    // Declared after now_, and the lambda reads now_ on each call, so assigning now_ in a test
    // moves the time the core sees.
    TAppCore core_{[this] { return now_; }};
    TRecordingObserver observer_;
    std::vector<std::string> boxes_;
};

// Half falls due at 10:30 and Quarter at 10:15. NextTimes stays in group order, while the timer
// and the displayed group follow the earliest slot, 1 s away.
TEST_F(SchedulerTest, ArmsTheTimerForTheEarliestEnabledGroup) {
    Load({{"Half", Hourly("Half", "00:30:00")}, {"Quarter", Hourly("Quarter")}});
    EXPECT_TRUE(Scheduler().Timer().Enabled());
    EXPECT_EQ(Scheduler().Timer().Interval(), 1000);
    EXPECT_EQ(Scheduler().ScheduleBase(), now_);
    EXPECT_EQ(Scheduler().NextTimes(),
              (std::vector<TimeValue>{At(2004, 1, 5, 10, 30, 0), At(2004, 1, 5, 10, 15, 0)}));
    EXPECT_EQ(Scheduler().NextGroupName(), "Quarter");
    EXPECT_EQ(Scheduler().PollGroupText(), "Quarter");
    EXPECT_EQ(Scheduler().PollTimeText(), "01/05/2004 10:15:00");

    // At exactly 10:15:00 Quarter's slot counts as passed and moves to 11:15, so Half at 10:30
    // becomes the earliest: 15 × 60 × 1000 ms.
    now_ = At(2004, 1, 5, 10, 15, 0);
    Scheduler().StartSchedule();
    EXPECT_EQ(Scheduler().Timer().Interval(), 15 * 60 * 1000);
    EXPECT_EQ(Scheduler().PollGroupText(), "Half");
    EXPECT_EQ(Scheduler().PollTimeText(), "01/05/2004 10:30:00");
}

TEST_F(SchedulerTest, GroupsDueTogetherAreExportedInGroupOrderInOneEvent) {
    Load({{"First", Hourly("First")},
          {"Later", Hourly("Later", "00:45:00")},
          {"Second", Hourly("Second")}});
    EXPECT_EQ(Scheduler().PollGroupText(), "First");
    std::vector<std::string> shown;
    // Each schedule change records the displayed group, so the first two entries show the display
    // following each group as it runs, before the rescheduling that follows.
    observer_.onSchedule = [&] { shown.push_back(Scheduler().PollGroupText()); };

    now_ = At(2004, 1, 5, 10, 15, 0);
    Scheduler().TimerEvent();

    EXPECT_EQ(Count("PollGroup First:  Retrieving data.."), 1);
    EXPECT_EQ(Count("PollGroup Second:  Retrieving data.."), 1);
    EXPECT_EQ(Count("PollGroup Later:  Retrieving data.."), 0);
    EXPECT_LT(Position("PollGroup First:  Retrieving data.."),
              Position("PollGroup Second:  Retrieving data.."));
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], "First");
    EXPECT_EQ(shown[1], "Second");
    EXPECT_TRUE(Exists("First.txt"));
    EXPECT_TRUE(Exists("Second.txt"));
    EXPECT_FALSE(Exists("Later.txt"));
    // Re-armed from the time of the event, the start times written back and
    // the primary database closed.
    EXPECT_EQ(Scheduler().ScheduleBase(), now_);
    EXPECT_EQ(Scheduler().PollGroupText(), "Later");
    // Later's 10:45 slot is 30 minutes after the 10:15 event, which is the base the timer was
    // re-armed from.
    EXPECT_EQ(Scheduler().Timer().Interval(), 30 * 60 * 1000);
    // Only the two exported groups' Start values change in the file; Later keeps what was written.
    EXPECT_EQ(ReadFileText(settings_),
              WithStarts(settingsText_,
                         {{"First", "01/05/2004 13:00:00"}, {"Second", "01/05/2004 13:00:00"}}));
    EXPECT_FALSE(core_.Databases().Primary().IsConnected());
    EXPECT_FALSE(Scheduler().ExportBusy());
    EXPECT_FALSE(Scheduler().TickRunning());
}

// With no enabled group the timer still runs, at a 300000 ms (five-minute) idle tick. The event
// exports nothing, re-arms from the event time, and writes back the in-memory Start set to
// "TODAY".
TEST_F(SchedulerTest, AllDisabledGivesTheIdleTickThatOnlyReschedulesAndWritesStarts) {
    Load({{"Off", GroupKeys("ASCII", folder_.File("Off.txt"), {"A.Stage"}, {{"Enable", "NO"}})}});
    EXPECT_TRUE(Scheduler().Timer().Enabled());
    EXPECT_EQ(Scheduler().Timer().Interval(), 300000);
    EXPECT_EQ(Scheduler().PollGroupText(), "Disabled");
    EXPECT_EQ(Scheduler().PollTimeText(), "Disabled");

    core_.Table().Records[0].Start = "TODAY";
    // Advancing by exactly the 300 s idle wait lands on the tick the timer was armed for.
    now_ += 300;
    Scheduler().TimerEvent();
    EXPECT_EQ(Count("PollGroup Off:  Retrieving data.."), 0);
    EXPECT_FALSE(Exists("Off.txt"));
    EXPECT_EQ(Scheduler().ScheduleBase(), now_);
    EXPECT_EQ(Scheduler().Timer().Interval(), 300000);
    EXPECT_EQ(ReadFileText(settings_), WithStarts(settingsText_, {{"Off", "TODAY"}}));
}

TEST_F(SchedulerTest, NoGroupsIsTheIdleScheduleToo) {
    Load({});
    EXPECT_EQ(Scheduler().Timer().Interval(), 300000);
    EXPECT_TRUE(Scheduler().Timer().Enabled());
    EXPECT_EQ(Scheduler().PollGroupText(), "Disabled");
    EXPECT_EQ(Scheduler().PollTimeText(), "Disabled");
}

// While paused, the 10:15 event exports nothing but still moves the display to 11:15 and writes
// the starts. Unpausing arms 3600000 ms, from the 10:15 base to 11:15, so the skipped slot is not
// run later.
TEST_F(SchedulerTest, PauseSkipsDueExportsAndStillReschedules) {
    Load({{"Q", Hourly("Q")}});
    Scheduler().TogglePause();
    EXPECT_TRUE(Scheduler().Paused());
    core_.Table().Records[0].Start = "TODAY";
    now_ = At(2004, 1, 5, 10, 15, 0);
    Scheduler().TimerEvent();
    EXPECT_EQ(Count("PollGroup Q:  Retrieving data.."), 0);
    EXPECT_FALSE(Exists("Q.txt"));
    EXPECT_EQ(Scheduler().ScheduleBase(), now_);
    EXPECT_EQ(Scheduler().PollTimeText(), "01/05/2004 11:15:00");
    EXPECT_EQ(ReadFileText(settings_), WithStarts(settingsText_, {{"Q", "TODAY"}}));

    // Not made up later: the next event after pausing ends is the next hour's.
    Scheduler().TogglePause();
    EXPECT_FALSE(Scheduler().Paused());
    EXPECT_EQ(Scheduler().Timer().Interval(), 3600000);
}

// An export's progress names its own first group from the moment it is
// shown, not the group of the export before.
TEST_F(SchedulerTest, ProgressStartsWithTheExportsOwnGroup) {
    Load({{"First", Hourly("First")}, {"Second", Hourly("Second")}});
    // The first export leaves the progress last set on First, so the later check shows that
    // Second's run does not start by naming it.
    Scheduler().ExportNow({"First"});
    std::vector<std::string> shown;
    // Only snapshots taken while an export is under way are kept, so the change back to not
    // exporting adds nothing and each run adds one entry: the group its progress starts with.
    observer_.onExporting = [&] {
        if (!Scheduler().Exporting())
            return;
        const TRunProgress::TSnapshot now = Scheduler().Progress().Snapshot();
        shown.push_back(now.Group + ", " + std::to_string(now.Rows) + " rows");
    };
    Scheduler().ExportNow({"Second"});
    now_ = At(2004, 1, 5, 10, 15, 0);
    // The 10:15 event runs both hourly groups, yet adds only one entry, "First", because exporting
    // changes to true once per run.
    Scheduler().TimerEvent();
    observer_.onExporting = nullptr;
    EXPECT_EQ(shown, (std::vector<std::string>{"Second, 0 rows", "First, 0 rows"}));
}

TEST_F(SchedulerTest, StopDisarmsTheTimerAndStartRearmsIt) {
    Load({{"Q", Hourly("Q")}});
    // Stop both disarms the timer and shows "Disabled". An event that arrives while stopped
    // exports nothing and leaves the timer off.
    Scheduler().ToggleStop();
    EXPECT_TRUE(Scheduler().Stopped());
    EXPECT_FALSE(Scheduler().Timer().Enabled());
    EXPECT_EQ(Scheduler().PollGroupText(), "Disabled");
    EXPECT_EQ(Scheduler().PollTimeText(), "Disabled");

    now_ = At(2004, 1, 5, 10, 15, 0);
    Scheduler().TimerEvent();
    EXPECT_EQ(Count("PollGroup Q:  Retrieving data.."), 0);
    EXPECT_FALSE(Scheduler().Timer().Enabled());

    // Restarting re-arms from now, 10:15:00, so Q's slot has passed and its next is 11:15.
    Scheduler().ToggleStop();
    EXPECT_FALSE(Scheduler().Stopped());
    EXPECT_TRUE(Scheduler().Timer().Enabled());
    EXPECT_EQ(Scheduler().PollGroupText(), "Q");
    EXPECT_EQ(Scheduler().PollTimeText(), "01/05/2004 11:15:00");
}

TEST_F(SchedulerTest, StopDuringAnEventEndsItBeforeTheNextGroup) {
    Load({{"First", Hourly("First")}, {"Second", Hourly("Second")}});
    // The pump runs during the first group's export and stops the scheduler only once, because of
    // the Stopped check. The second group is then never started, and the timer stays off
    // afterwards.
    core_.Engine().Report().SetMessagePump([this] {
        if (!Scheduler().Stopped())
            Scheduler().ToggleStop();
    });
    now_ = At(2004, 1, 5, 10, 15, 0);
    Scheduler().TimerEvent();
    core_.Engine().Report().SetMessagePump(nullptr);
    EXPECT_TRUE(Exists("First.txt"));
    EXPECT_FALSE(Exists("Second.txt"));
    EXPECT_FALSE(Scheduler().Timer().Enabled());
    EXPECT_EQ(Scheduler().PollTimeText(), "Disabled");
}

TEST_F(SchedulerTest, ClockChangeDuringAnExportIsRescheduledAfterIt) {
    Load({{"Q", Hourly("Q")}});
    bool pendingInside = false;
    TimeValue baseInside = 0;
    // pendingInside makes the pump act once, so exactly one time change is posted. Inside the
    // export, Idle only marks the change as pending and leaves the base as it was before the
    // event.
    core_.Engine().Report().SetMessagePump([&] {
        if (pendingInside)
            return;
        Scheduler().SystemTimeChanged();
        Scheduler().Idle();
        pendingInside = Scheduler().TimeChangePending();
        baseInside = Scheduler().ScheduleBase();
    });
    now_ = At(2004, 1, 5, 10, 15, 0);
    const TimeValue baseBefore = Scheduler().ScheduleBase();
    Scheduler().TimerEvent();
    core_.Engine().Report().SetMessagePump(nullptr);

    EXPECT_EQ(Count("System time change detected"), 1);
    EXPECT_TRUE(pendingInside);
    EXPECT_EQ(baseInside, baseBefore);
    EXPECT_TRUE(Scheduler().TimeChangePending());
    // Once the event is over, Idle at 12:40 applies the pending change, rebasing on now: the
    // quarter-past slot after 12:40 is 13:15.
    now_ = At(2004, 1, 5, 12, 40, 0);
    Scheduler().Idle();
    EXPECT_FALSE(Scheduler().TimeChangePending());
    EXPECT_EQ(Scheduler().ScheduleBase(), now_);
    EXPECT_EQ(Scheduler().PollTimeText(), "01/05/2004 13:15:00");
    EXPECT_TRUE(Scheduler().Timer().Enabled());
}

TEST_F(SchedulerTest, EventsDuringAnEventAreDropped) {
    Load({{"Q", Hourly("Q")}});
    bool runningInside = false;
    // Each report step fires a nested TimerEvent while the outer one is running; the single
    // "Retrieving data" message shows every nested one was dropped.
    core_.Engine().Report().SetMessagePump([&] {
        runningInside = Scheduler().TickRunning();
        Scheduler().TimerEvent();
    });
    now_ = At(2004, 1, 5, 10, 15, 0);
    Scheduler().TimerEvent();
    core_.Engine().Report().SetMessagePump(nullptr);
    EXPECT_TRUE(runningInside);
    EXPECT_EQ(Count("PollGroup Q:  Retrieving data.."), 1);
    EXPECT_FALSE(Scheduler().TickRunning());
}

// Whether an export was under way each time the view was told of one.
class ExportingObserver : public TRecordingObserver {
  public:
    // A const reference only: the observer must not outlive the scheduler it queries in
    // ExportingChanged.
    explicit ExportingObserver(const TScheduler& scheduler) : scheduler_(scheduler) {}
    void ExportingChanged() override { states.push_back(scheduler_.Exporting()); }
    std::vector<bool> states;

  private:
    const TScheduler& scheduler_;
};

TEST_F(SchedulerTest, NoRunStartsInsideAnotherAndTheViewHearsWhenOneRuns) {
    Load({{"First", Hourly("First")}, {"Second", Hourly("Second", "00:45:00")}});
    ExportingObserver watching(Scheduler());
    core_.SetObserver(&watching);
    // Second's 00:45 base keeps it out of the 10:15 event, so Second.txt could only come from the
    // nested request, which the missing file shows was refused.
    core_.Engine().Report().SetMessagePump([this] { Scheduler().ExportNow({"Second"}); });
    now_ = At(2004, 1, 5, 10, 15, 0);
    Scheduler().TimerEvent();
    EXPECT_TRUE(Exists("First.txt"));
    EXPECT_FALSE(Exists("Second.txt"));
    EXPECT_EQ(watching.states, (std::vector<bool>{true, false}));

    // Reversed roles: the nested request for First is refused, which is why First's "Retrieving
    // data" message is still counted once, from the timer event.
    core_.Engine().Report().SetMessagePump([this] { Scheduler().ExportNow({"First"}); });
    Scheduler().ExportNow({"Second"});
    core_.Engine().Report().SetMessagePump(nullptr);
    core_.SetObserver(nullptr);
    EXPECT_TRUE(Exists("Second.txt"));
    EXPECT_EQ(std::count(watching.posted.begin(), watching.posted.end(),
                         "PollGroup First:  Retrieving data.."),
              1);
    // Each run adds exactly one true then one false, so neither refused request started a run of
    // its own.
    EXPECT_EQ(watching.states, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(Scheduler().Exporting());
}

TEST_F(SchedulerTest, FailedConnectionPostsError1300ForEachDueGroup) {
    Load({{"First", Hourly("First")}, {"Second", Hourly("Second")}},
         SectionText("Primary Database Settings", {{"ODBC Data Source", "NOSUCHSOURCE"}}));
    // Load tries the connection once and posts this line; the event's two due groups each try
    // again, bringing the count to 3 and giving two Error 1300 messages.
    EXPECT_EQ(Count("\"NOSUCHSOURCE\" database NOT connected"), 1);
    now_ = At(2004, 1, 5, 10, 15, 0);
    Scheduler().TimerEvent();
    EXPECT_EQ(Count("Error 1300: Unable to connect to database"), 2);
    EXPECT_EQ(Count("\"NOSUCHSOURCE\" database NOT connected"), 3);
    EXPECT_FALSE(Exists("First.txt"));
    // A scheduled export waits for nobody: its failures go to the status list,
    // only the start-up's is a box.
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(std::count_if(observer_.posted.begin(), observer_.posted.end(),
                            [](const std::string& m) {
                                return m.starts_with(
                                    "Error 1312: Unable to connect to database - ");
                            }),
              2);
    EXPECT_EQ(Scheduler().PollGroupText(), "First");
    // Despite both failures the event still re-arms: First is shown next, and the wait is 3600000
    // ms, from 10:15 to 11:15.
    EXPECT_EQ(Scheduler().Timer().Interval(), 3600000);

    // Export Data is a person's request: the box answers it.
    Scheduler().ExportNow({"First"});
    // The same 1312 failure that a timer event only posts reaches a box when it comes from Export
    // Data.
    EXPECT_EQ(boxes_.size(), 2u);
    EXPECT_TRUE(boxes_.back().starts_with("Error 1312: Unable to connect to database - "));
}

// A view that fails when told of a connection: a failure that the export
// step does not catch.
class FailingObserver : public TRecordingObserver {
  public:
    // The base class records the line first, so the line that triggers the throw is still in
    // posted.
    void StatusPosted(const std::string& logLine) override {
        TRecordingObserver::StatusPosted(logLine);
        if (logLine.find("Connected to database") != std::string::npos)
            throw std::runtime_error("the view failed");
    }
};

TEST_F(SchedulerTest, Error1302EndsTheGroupsButNotTheRestOfTheEvent) {
    Load({{"First", Hourly("First")}, {"Second", Hourly("Second")}});
    FailingObserver failing;
    core_.SetObserver(&failing);
    // Second is never exported, so its in-memory "TODAY" start can only reach the file through the
    // start times that the event saves after the failure.
    core_.Table().Records[1].Start = "TODAY";
    now_ = At(2004, 1, 5, 10, 15, 0);
    Scheduler().TimerEvent();
    core_.SetObserver(nullptr);

    const auto& posted = failing.posted;
    EXPECT_EQ(std::count(posted.begin(), posted.end(),
                         "Error 1302: PollGroup First: Data export failed: the view failed"),
              1);
    EXPECT_EQ(std::count(posted.begin(), posted.end(), "PollGroup Second:  Retrieving data.."), 0);
    EXPECT_FALSE(Exists("Second.txt"));
    // Although the throw escaped the export step, the event still clears its busy flags, closes
    // the primary, re-arms one hour ahead and saves the starts.
    EXPECT_FALSE(Scheduler().ExportBusy());
    EXPECT_FALSE(Scheduler().TickRunning());
    EXPECT_FALSE(core_.Databases().Primary().IsConnected());
    EXPECT_EQ(Scheduler().ScheduleBase(), now_);
    EXPECT_EQ(Scheduler().Timer().Interval(), 3600000);
    EXPECT_EQ(ReadFileText(settings_), WithStarts(settingsText_, {{"Second", "TODAY"}}));
}

TEST_F(SchedulerTest, ExportNowRunsTheChosenGroupsInGroupOrder) {
    Load({{"1", Hourly("1")}, {"2", Hourly("2")}, {"3", Hourly("3")}});
    // The scheduler is paused first, showing that pause does not hold back Export Data.
    Scheduler().TogglePause();
    std::vector<int64_t> intervals;
    // The pump samples the timer during the export; every sample must be 0, so the timer is held
    // at 0 while the groups run.
    core_.Engine().Report().SetMessagePump(
        [&] { intervals.push_back(Scheduler().Timer().Interval()); });
    now_ = At(2004, 1, 5, 10, 20, 0);
    Scheduler().ExportNow({"2", "1"});
    core_.Engine().Report().SetMessagePump(nullptr);

    EXPECT_LT(Position("PollGroup 1:  Retrieving data.."),
              Position("PollGroup 2:  Retrieving data.."));
    EXPECT_LT(Position("PollGroup 2:  Retrieving data.."), observer_.posted.size());
    EXPECT_EQ(Count("PollGroup 3:  Retrieving data.."), 0);
    // The exact listing shows that only the chosen groups' files were written and that no
    // temporary file is left beside them.
    EXPECT_EQ(FileNamesIn(folder_.Path()),
              (std::vector<std::string>{"1.txt", "2.txt", "ZURarezi.NFG", "ZURarezi.NFG.activity",
                                        "ZURarezi.NFG.lock"}));
    ASSERT_FALSE(intervals.empty());
    EXPECT_TRUE(std::all_of(intervals.begin(), intervals.end(), [](int64_t i) { return i == 0; }));
    // Re-scheduled, both databases closed, and the moved starts saved.
    EXPECT_EQ(Scheduler().Timer().Interval(), 55 * 60 * 1000);
    EXPECT_FALSE(core_.Databases().Primary().IsConnected());
    EXPECT_EQ(core_.Table().Records[0].Start, "01/05/2004 13:00:00");
    // Group 3 was not chosen, and its Start stays as it was.
    EXPECT_EQ(core_.Table().Records[2].Start, "01/05/2004 10:00:00");
    EXPECT_EQ(ReadFileText(settings_), WithStarts(settingsText_, {{"1", "01/05/2004 13:00:00"},
                                                                  {"2", "01/05/2004 13:00:00"}}));
    EXPECT_FALSE(Scheduler().ExportBusy());
}

TEST_F(SchedulerTest, ExportNowWithoutNamesDoesNothing) {
    Load({{"1", Hourly("1")}});
    now_ = At(2004, 1, 5, 10, 20, 0);
    // An empty request changes nothing: the interval stays at 1000 ms and the base at the load
    // time, 10:14:59.
    Scheduler().ExportNow({});
    EXPECT_EQ(Scheduler().Timer().Interval(), 1000);
    EXPECT_EQ(Scheduler().ScheduleBase(), At(2004, 1, 5, 10, 14, 59));
    EXPECT_FALSE(Exists("1.txt"));
}

TEST_F(SchedulerTest, GroupWithoutAnExportPeriodIsReportedOnceAndNeverDue) {
    Load({{"Odd", GroupKeys("ASCII", folder_.File("Odd.txt"), {"A.Stage"},
                            {{"Enable", "YES"}, {"TypeInterval", "9"}})},
          {"Off",
           GroupKeys("ASCII", folder_.File("Off.txt"), {"A.Stage"}, {{"TypeInterval", "12"}})}});
    // A second StartSchedule after Load still leaves one message, so the report is not repeated.
    // Off, whose Enable is not given, is not reported at all.
    Scheduler().StartSchedule();
    EXPECT_EQ(Count("PollGroup Odd: never exported: TypeInterval 9 names no export period"), 1);
    EXPECT_EQ(Count("PollGroup Off: never exported: TypeInterval 12 names no export period"), 0);
    EXPECT_EQ(Scheduler().Timer().Interval(), 300000);
    EXPECT_EQ(Scheduler().PollGroupText(), "Disabled");
    now_ += 300;
    Scheduler().TimerEvent();
    EXPECT_FALSE(Exists("Odd.txt"));
}

TEST_F(SchedulerTest, CustomPeriodOfZeroGivesATimerThatNeverFires) {
    Load({{"Now", GroupKeys("ASCII", folder_.File("Now.txt"), {"A.Stage"},
                            {{"Enable", "YES"}, {"TypeInterval", "6"}, {"Interval", "0"}})}});
    EXPECT_EQ(Scheduler().NextTimes(), std::vector<TimeValue>{now_});
    EXPECT_TRUE(Scheduler().Timer().Enabled());
    EXPECT_EQ(Scheduler().Timer().Interval(), 0);
    EXPECT_EQ(Scheduler().PollGroupText(), "Now");
    EXPECT_EQ(Scheduler().PollTimeText(), "01/05/2004 10:14:59");
}

// A wait of a month is longer than a Qt timer takes; the event at its end
// still finds its group due.
TEST_F(SchedulerTest, MonthlyGroupWaitsForTheFirstOfTheNextMonth) {
    now_ = At(2004, 1, 1, 5, 0, 0);
    Load({{"Month",
           GroupKeys("ASCII", folder_.File("Month.txt"), {"A.Stage"},
                     {{"Enable", "YES"}, {"TypeInterval", "5"}, {"BaseTime", "06:00:00"}})}});
    EXPECT_EQ(Scheduler().PollGroupText(), "Month");
    EXPECT_EQ(Scheduler().PollTimeText(), "02/01/2004 06:00:00");
    // From 1 January 05:00 to 1 February 06:00 is 31 days and one hour. The int64_t keeps the
    // milliseconds product from being computed in int.
    EXPECT_EQ(Scheduler().Timer().Interval(), int64_t{31 * 86400 + 3600} * 1000);

    now_ = At(2004, 2, 1, 6, 0, 0);
    Scheduler().TimerEvent();
    EXPECT_TRUE(Exists("Month.txt"));
    EXPECT_EQ(Scheduler().PollTimeText(), "03/01/2004 06:00:00");
}

// A custom period of 60 days does not fit a 32-bit count of milliseconds.
TEST_F(SchedulerTest, WaitsBeyond32BitsKeepTheirWholeLength) {
    // 60 × 86400 = 5184000 s, which fits int32_t; only the millisecond count overflows 32 bits.
    constexpr int32_t period = 60 * 86400;
    Load({{"Sixty",
           GroupKeys(
               "ASCII", folder_.File("Sixty.txt"), {"A.Stage"},
               {{"Enable", "YES"}, {"TypeInterval", "6"}, {"Interval", std::to_string(period)}})}});
    const TimeValue grid = Scheduler().NextTimes()[0];
    EXPECT_EQ(grid % period, 0);

    // One second past a grid point gives a wait of 5183999 s, or 5183999000 ms, which is above
    // UINT32_MAX (4294967295), so a truncated count would fail the next check.
    now_ = grid + 1;
    Scheduler().StartSchedule();
    EXPECT_EQ(Scheduler().Timer().Interval(), int64_t{period - 1} * 1000);
    EXPECT_GT(Scheduler().Timer().Interval(), int64_t{UINT32_MAX});
    now_ = grid + period;
    Scheduler().TimerEvent();
    EXPECT_TRUE(Exists("Sixty.txt"));
}

} // namespace
