#pragma once

#include "app/core/Clock.h"
#include "app/core/ExportTimer.h"
#include "engine/RunProgress.h"
#include "support/TimeValue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class TCoreObserver;
class TStatusLog;
struct TPollGroupTable;

// What the scheduler asks of the program around it: the connections, the
// export of one group, and writing the start times.
class TSchedulerHost {
  public:
    virtual ~TSchedulerHost() = default;
    // The primary database, then the secondary one when it is in use; true
    // when every connect that was tried succeeded. A scheduled export reports
    // a failure in the status list: nobody may be there to answer a box.
    virtual bool ConnectForExport(bool scheduled) = 0;
    virtual bool UseSecondDatabase() const = 0;
    virtual void DisconnectPrimary() = 0;
    virtual void DisconnectSecondary() = 0;
    virtual void ExportGroup(int index) = 0;
    virtual void SaveStartTimes() = 0;
    // A pass over the groups (a timer event, an Export Data run) begins: the
    // settings file is locked against other programs and the start times they
    // moved are taken. False when nothing may be exported or saved (the
    // reason was posted). EndPass unlocks the file; it never throws.
    virtual bool BeginPass() = 0;
    virtual void EndPass() = 0;
};

// Decides when each poll group is exported and runs the exports: one timer,
// armed for the earliest next export time of the enabled groups.
//
// The schedule, its timer and its labels belong to the main thread. The
// connects and exports of a pass may run on another one (SetPassRunner);
// what they change that the window shows is handed to the main thread.
class TScheduler {
  public:
    // Runs the connects and exports of a pass and returns when they have
    // ended; by default at once, on the calling thread.
    using TPassRunner = std::function<void(const std::function<void()>& work)>;
    static constexpr const char* CancelledText =
        "Export cancelled; the poll groups not exported keep their start times";

    static constexpr int64_t SearchHorizon = 864000000;
    static constexpr int64_t IdleInterval = 300000;
    static constexpr const char* DisabledText = "Disabled";

    TScheduler(const TPollGroupTable& table, TStatusLog& status, TSchedulerHost& host,
               TClock clock);

    void StartSchedule();
    void StopSchedule();

    struct TNextGroup {
        TimeValue time = 0;
        bool allDisabled = false;
        // An enabled group lies before the search horizon.
        bool found = false;
    };
    TNextGroup FindNextGroup();

    // The event of the export timer.
    void TimerEvent();
    void RunDueGroups();
    // Exports the groups of these names at once, in group order; refused
    // while an export runs.
    void ExportNow(const std::vector<std::string>& names);

    void TogglePause();
    void ToggleStop();
    // Ends the running pass as soon as it can, its driver calls included:
    // the group under way ends as a whole, posted as cancelled and counted as
    // no failure, and the groups after it are left for their next time.
    void Cancel();
    TRunProgress& Progress() { return progress_; }
    void SetPassRunner(TPassRunner runner) { runner_ = std::move(runner); }

    // Holds scheduled exports back while the window itself uses the
    // connections (a connect command waiting in its login box): a tick that
    // comes meanwhile runs once the last hold ends.
    class THold {
      public:
        explicit THold(TScheduler& scheduler) : scheduler_(scheduler) { ++scheduler_.holds_; }
        THold(const THold&) = delete;
        THold& operator=(const THold&) = delete;
        ~THold() { --scheduler_.holds_; }

      private:
        TScheduler& scheduler_;
    };
    void SystemTimeChanged();
    // Run whenever the event queue has been emptied.
    void Idle();
    // A new group set was loaded: its groups that can never run are reported
    // again by the next StartSchedule.
    void ForgetReports() { reported_.clear(); }

    TExportTimer& Timer() { return timer_; }
    const TExportTimer& Timer() const { return timer_; }
    const std::vector<TimeValue>& NextTimes() const { return nextTimes_; }
    TimeValue ScheduleBase() const { return scheduleBase_; }
    const std::string& NextGroupName() const { return nextGroupName_; }
    // The texts of lblPollGroup and lblPollTime.
    const std::string& PollGroupText() const { return pollGroupText_; }
    const std::string& PollTimeText() const { return pollTimeText_; }
    bool Paused() const { return paused_; }
    bool Stopped() const { return stopped_; }
    bool TickRunning() const { return tickRunning_; }
    bool ExportBusy() const { return exportBusy_; }
    // A timer event or an export is under way. Runs let events through, so
    // commands can arrive meanwhile; those that would change what a run reads
    // or writes must wait until this is false again.
    bool Exporting() const { return tickRunning_ || exportBusy_; }
    bool TimeChangePending() const { return timeChangePending_; }

    void SetObserver(TCoreObserver* observer) { observer_ = observer; }

  private:
    class TBusyScope;
    class TPassScope;

    size_t GroupCount() const;
    void ReportNeverDue();
    // A group of a pass, named as it was when the pass began: the pass runs
    // off the main thread and does not look at the table for names.
    struct TPassGroup {
        size_t index;
        std::string name;
    };
    // The groups of the tick that is due now, in group order.
    std::vector<TPassGroup> DueGroups() const;
    // A new run's progress: the first group is shown as under way until the
    // work names another.
    void BeginProgress(const std::vector<TPassGroup>& groups);
    // The work on the pass runner; a cancel is said once it has ended.
    void RunPass(const std::function<void()>& work);
    void ShowGroup(const std::string& name);
    void SetLabels(const std::string& group, const std::string& time);
    void SetFlag(bool& flag, bool value);

    const TPollGroupTable& table_;
    TStatusLog& status_;
    TSchedulerHost& host_;
    TClock clock_;
    TExportTimer timer_;
    std::vector<TimeValue> nextTimes_;
    TimeValue scheduleBase_ = 0;
    // The due time the timer is armed for, while a group is scheduled.
    std::optional<TimeValue> armedDue_;
    std::string nextGroupName_;
    std::string pollGroupText_ = DisabledText;
    std::string pollTimeText_ = DisabledText;
    // Read by a pass on another thread between its groups.
    std::atomic<bool> paused_ = false;
    std::atomic<bool> stopped_ = false;
    bool tickRunning_ = false;
    bool exportBusy_ = false;
    bool timeChangePending_ = false;
    int holds_ = 0;
    bool tickHeld_ = false;
    std::set<std::string> reported_;
    TRunProgress progress_;
    TPassRunner runner_;
    TCoreObserver* observer_ = nullptr;
};
