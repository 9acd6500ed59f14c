/*
 * Tests TTimerDriver, which runs a TExportTimer's interval on the Qt event loop, and
 * TCoreEventLoop, which drives TAppCore's scheduler from timers and the idle handler. The fixture
 * owns a QCoreApplication so QTimer and QEventLoop work in each test, and two helpers spin a
 * nested event loop for a fixed time or until a condition holds. TAppCore reads its time from a
 * lambda, so a test steps the clock by hand and then tells the scheduler that the system time
 * changed.
 */
#include "tests/core/CoreTestSupport.h"

#include "app/core/AppCore.h"
#include "app/core/CoreEventLoop.h"
#include "app/core/ExportTimer.h"
#include "app/core/TimerDriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Tests that need the Qt event loop.
class EventLoopTest : public ::testing::Test {
  protected:
    // Runs the event loop until done says so or timeoutMs have passed.
    static void RunUntil(const std::function<bool()>& done, int timeoutMs) {
        // A local loop per call, so nested runs return to the test body when they quit.
        QEventLoop loop;
        QTimer poll;
        // Polls the condition every 10 ms rather than waiting on a signal, since the conditions
        // are plain reads of test state.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done())
                loop.quit();
        });
        poll.start(10);
        // Quits at the timeout even if the condition never holds, so a failing test ends on its
        // assertions instead of hanging.
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    static void RunFor(int milliseconds) {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // QCoreApplication requires argc and argv to stay valid for its whole life; as members
    // declared before application_ they are built first and destroyed last.
    int argc_ = 1;
    char name_[16] = "core_tests";
    char* argv_[1] = {name_};
    QCoreApplication application_{argc_, argv_};
};

TEST_F(EventLoopTest, TheWaitRunsInStepsAndFiresOnceItIsWhole) {
    TExportTimer timer;
    int fired = 0;
    TTimerDriver driver(
        timer, [&] { ++fired; }, 40);
    timer.SetInterval(100);
    // Before the timer is enabled the driver has nothing pending.
    EXPECT_EQ(driver.Remaining(), 0);
    timer.SetEnabled(true);
    EXPECT_EQ(driver.Remaining(), 100);

    QElapsedTimer clock;
    clock.start();
    RunFor(70);
    EXPECT_EQ(fired, 0);
    // 70 ms into a 100 ms interval part of the wait has run down, but it has not fired.
    EXPECT_LT(driver.Remaining(), 100);
    RunUntil([&] { return fired > 0; }, 5000);
    EXPECT_EQ(fired, 1);
    // The single fire came no sooner than the full 100 ms after enabling.
    EXPECT_GE(clock.elapsed(), 100);
    // The next interval has begun.
    EXPECT_EQ(driver.Remaining(), 100);

    timer.SetEnabled(false);
    // Disabling cancels the pending wait, and 150 ms, more than one interval, passes without
    // another fire.
    EXPECT_EQ(driver.Remaining(), 0);
    RunFor(150);
    EXPECT_EQ(fired, 1);
}

TEST_F(EventLoopTest, AnIntervalOfZeroNeverFires) {
    TExportTimer timer;
    int fired = 0;
    TTimerDriver driver(timer, [&] { ++fired; });
    timer.SetEnabled(true);
    // The interval is set after enabling, and the zero interval cancels the wait the enable
    // started.
    timer.SetInterval(0);
    RunFor(50);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(driver.Remaining(), 0);
}

// The idle handler runs once the queue is empty, and re-schedules after a
// clock change.
TEST_F(EventLoopTest, TheIdleHandlerReschedulesAfterAClockChange) {
    TimeValue now = At(2004, 1, 5, 10, 0, 0);
    TAppCore core{[&now] { return now; }};
    TempFolder folder;
    // The settings file does not exist, so the core starts with its defaults.
    core.Start(folder.File("missing.NFG"));
    TCoreEventLoop loop(core);
    EXPECT_TRUE(loop.ClockWatch().Active());
    // 300000 ms, that is 300 s, is pending right after start.
    EXPECT_EQ(loop.Timer().Remaining(), 300000);

    now += 3600;
    core.Scheduler().SystemTimeChanged();
    EXPECT_TRUE(core.Scheduler().TimeChangePending());
    // Only the idle handler clears the pending change, so the loop has to run before the flag
    // drops.
    RunUntil([&] { return !core.Scheduler().TimeChangePending(); }, 5000);
    EXPECT_FALSE(core.Scheduler().TimeChangePending());
    // Rescheduling takes the clock's new time, one hour later, as its base.
    EXPECT_EQ(core.Scheduler().ScheduleBase(), now);
}

// The host steps the clock ten times a second, on time: the group due at
// 10:15:00 is still exported while the storm lasts.
TEST_F(EventLoopTest, AStormOfClockChangesStillExportsTheDueGroup) {
    TestDataSource source(Backend::Sqlite);
    source.Database().Execute(CoreRows);
    TempFolder folder;
    const std::string settings = folder.File("ZURarezi.NFG");
    WriteFileText(settings, GroupsText({{"Q", GroupKeys("ASCII", folder.File("Q.txt"), {"A.Stage"},
                                                        {{"Enable", "YES"},
                                                         {"TypeInterval", "0"},
                                                         {"BaseTime", "00:15:00"}})}}) +
                                DatabaseText(source));
    const TimeValue base = At(2004, 1, 5, 10, 14, 59);
    int64_t elapsedMs = 0;
    // Whole seconds of elapsedMs are added to 10:14:59, so the clock reads 10:15:00 once 1000 ms
    // have been counted.
    TAppCore core{[&] { return static_cast<TimeValue>(base + elapsedMs / 1000); }};
    core.Start(settings);
    TCoreEventLoop loop(core);
    // One second until the group's 10:15:00 time.
    ASSERT_EQ(loop.Timer().Remaining(), 1000);

    QTimer storm;
    // Each 100 ms of real time moves the clock 100 ms and reports a time change, so the clock
    // stays on time while the changes keep coming.
    QObject::connect(&storm, &QTimer::timeout, [&] {
        elapsedMs += 100;
        core.Scheduler().SystemTimeChanged();
    });
    storm.start(100);
    RunUntil([&] { return fs::exists(folder.File("Q.txt")) && !core.Scheduler().Exporting(); },
             4000);
    storm.stop();
    EXPECT_TRUE(fs::exists(folder.File("Q.txt")));
    // After the export the next poll is shown an hour after the due time.
    EXPECT_EQ(core.Scheduler().PollTimeText(), "01/05/2004 11:15:00");
    core.Shutdown(TAppCore::TShutdownSave::StartTimesOnly);
}

} // namespace
