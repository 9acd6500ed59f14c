// The scheduler against a host of the test's own: what it posts when a step
// of the program around it fails, and which steps still run after it.
#include "app/core/CoreObserver.h"
#include "app/core/Scheduler.h"
#include "app/core/StatusLog.h"
#include "settings/PollGroupTable.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Records each call; the one named failing throws.
class RecordingHost : public TSchedulerHost {
  public:
    // failing is compared with the whole recorded text, so "ExportGroup 0" makes only the group at
    // index 0 throw, and index 1 still succeeds.
    explicit RecordingHost(std::string failing) : failing_(std::move(failing)) {}

    // The flag is ignored and the return is always true, so a connect failure in these cases can
    // only come from the throw in Call.
    bool ConnectForExport(bool) override {
        Call("ConnectForExport");
        return true;
    }
    // Returning false keeps the scheduler on the primary database, which is why no expected call
    // list contains DisconnectSecondary.
    bool UseSecondDatabase() const override { return false; }
    void DisconnectPrimary() override { Call("DisconnectPrimary"); }
    void DisconnectSecondary() override { Call("DisconnectSecondary"); }
    void ExportGroup(int index) override { Call("ExportGroup " + std::to_string(index)); }
    void SaveStartTimes() override { Call("SaveStartTimes"); }
    bool BeginPass() override {
        Call("BeginPass");
        return true;
    }
    // EndPass bypasses Call, so it can never be the failing step; it is expected in every list
    // except the failing-BeginPass case, where the pass never began.
    void EndPass() override { calls.push_back("EndPass"); }

    std::vector<std::string> calls;

  private:
    // The call is recorded before the throw, so the step that failed still appears in calls, as
    // each expected list assumes.
    void Call(const std::string& call) {
        calls.push_back(call);
        if (call == failing_)
            throw std::runtime_error(call + " failed");
    }

    std::string failing_;
};

class PostedMessages : public TCoreObserver {
  public:
    // The 19-character stamp plus four blanks makes 23, so only the text after them is kept for
    // comparison with the expected messages.
    void StatusPosted(const std::string& logLine) override {
        // The stamp ("01/05/2004 10:00:00") and four blanks come first.
        messages.push_back(logLine.substr(23));
    }
    std::vector<std::string> messages;
};

// Two enabled hourly groups, due together.
TPollGroupTable TwoHourlyGroups() {
    // Names and Records grow in step, so index 0 is "First" and index 1 is "Second", matching
    // ExportGroup 0 and ExportGroup 1 in the expected calls.
    TPollGroupTable table;
    for (const char* name : {"First", "Second"}) {
        TIniRecord group;
        group.Enable = true;
        group.TypeInterval = 0;
        table.Names.emplace_back(name);
        table.Records.push_back(group);
    }
    return table;
}

// posted and calls are compared for equality as whole lists, so an extra or a missing message or
// call fails the case as surely as a wrong one.
struct FailureCase {
    const char* name;
    const char* failing;
    // Export Data of both groups rather than a timer event.
    bool exportNow;
    std::vector<std::string> posted;
    std::vector<std::string> calls;
};

// Together the cases trace which steps survive a failure. A failing group export or connect in a
// timer event posts Error 1302 and skips the remaining groups, but DisconnectPrimary,
// SaveStartTimes and EndPass still run. A failing connect for Export Data posts Error 1300 and
// goes straight to EndPass. A failing SaveStartTimes is posted as a timer-event failure only after
// every group ran. A failing BeginPass stops everything after it, so EndPass is never reached.
TEST(SchedulerHost, AFailureAroundTheExportsIsPostedWithItsCause) {
    const FailureCase cases[] = {
        {"export of a group in a timer event",
         "ExportGroup 0",
         false,
         {"Error 1302: PollGroup First: Data export failed: ExportGroup 0 failed"},
         {"BeginPass", "ConnectForExport", "ExportGroup 0", "DisconnectPrimary", "SaveStartTimes",
          "EndPass"}},
        {"connect in a timer event",
         "ConnectForExport",
         false,
         {"Error 1302: PollGroup First: Data export failed: ConnectForExport failed"},
         {"BeginPass", "ConnectForExport", "DisconnectPrimary", "SaveStartTimes", "EndPass"}},
        {"saving the start times after a timer event",
         "SaveStartTimes",
         false,
         {"Timer event failed: SaveStartTimes failed"},
         {"BeginPass", "ConnectForExport", "ExportGroup 0", "ConnectForExport", "ExportGroup 1",
          "DisconnectPrimary", "SaveStartTimes", "EndPass"}},
        {"beginning the pass of a timer event",
         "BeginPass",
         false,
         {"Timer event failed: BeginPass failed"},
         {"BeginPass"}},
        {"connect for Export Data",
         "ConnectForExport",
         true,
         {"Error 1300: Unable to connect to database: ConnectForExport failed"},
         {"BeginPass", "ConnectForExport", "EndPass"}},
        {"export of a group for Export Data",
         "ExportGroup 0",
         true,
         {"Error 1302: PollGroup First: Data export failed: ExportGroup 0 failed"},
         {"BeginPass", "ConnectForExport", "ExportGroup 0", "DisconnectPrimary", "SaveStartTimes",
          "EndPass"}},
    };
    // now is 600 s past a whole multiple of 86400, and the clock returns it unchanged, so every
    // case starts from the same moment.
    const TimeValue now = 7 * 86400 + 600;
    const TClock clock = [now] { return now; };
    for (const FailureCase& c : cases) {
        const TPollGroupTable table = TwoHourlyGroups();
        TStatusLog status(clock);
        PostedMessages posted;
        status.SetObserver(&posted);
        RecordingHost host(c.failing);
        // Each case builds its own table, log, observer, host and scheduler, so no call or message
        // carries over into the next case.
        TScheduler scheduler(table, status, host, clock);
        scheduler.StartSchedule();
        // 3000 s is 600 s short of an hour from now; asserting it first ensures each failure
        // starts from the same armed schedule.
        ASSERT_EQ(scheduler.Timer().Interval(), 3000 * 1000) << c.name;

        if (c.exportNow)
            scheduler.ExportNow({"First", "Second"});
        else
            scheduler.TimerEvent();

        EXPECT_EQ(posted.messages, c.posted) << c.name;
        EXPECT_EQ(host.calls, c.calls) << c.name;
        // Checked after every kind of failure: none may leave the scheduler marked as exporting.
        EXPECT_FALSE(scheduler.Exporting()) << c.name;
    }
}

} // namespace
