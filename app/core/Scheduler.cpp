#include "app/core/Scheduler.h"

#include "app/core/CoreMessages.h"
#include "app/core/CoreObserver.h"
#include "app/core/ExportPeriod.h"
#include "app/core/MainThread.h"
#include "app/core/StatusLog.h"
#include "engine/Messages.h"
#include "settings/PollGroupTable.h"
#include "support/Format.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

TScheduler::TScheduler(const TPollGroupTable& table, TStatusLog& status, TSchedulerHost& host,
                       TClock clock)
    : table_(table), status_(status), host_(host), clock_(std::move(clock)) {}

size_t TScheduler::GroupCount() const {
    return std::min(table_.Records.size(), table_.Names.size());
}

void TScheduler::StartSchedule() {
    timer_.SetEnabled(true);
    const size_t count = GroupCount();
    nextTimes_.assign(count, 0);
    scheduleBase_ = clock_();
    for (size_t i = 0; i < count; ++i) {
        const TIniRecord& group = table_.Records[i];
        nextTimes_[i] =
            NextExportTime(scheduleBase_, group.TypeInterval, group.Interval, group.BaseTime);
    }
    ReportNeverDue();
    const TNextGroup next = FindNextGroup();
    armedDue_.reset();
    // Nothing enabled before the horizon is nothing to wait for either.
    if (next.allDisabled || !next.found) {
        timer_.SetInterval(IdleInterval);
        SetLabels(DisabledText, DisabledText);
    } else {
        // The whole wait, however long: the timer's driver waits in steps.
        armedDue_ = next.time;
        timer_.SetInterval((next.time - scheduleBase_) * 1000);
        SetLabels(nextGroupName_, FormatText("%j", {next.time}));
    }
}

void TScheduler::StopSchedule() {
    timer_.SetEnabled(false);
    SetLabels(DisabledText, DisabledText);
}

TScheduler::TNextGroup TScheduler::FindNextGroup() {
    TNextGroup next;
    next.time = scheduleBase_ + SearchHorizon;
    size_t disabledCount = 0;
    const size_t count = std::min(GroupCount(), nextTimes_.size());
    for (size_t i = 0; i < count; ++i) {
        if (nextTimes_[i] >= next.time)
            continue;
        const TIniRecord& group = table_.Records[i];
        // A group that can never fall due counts as a disabled one.
        if (group.Enable && !NeverDueReason(group)) {
            next.time = nextTimes_[i];
            next.found = true;
            nextGroupName_ = table_.Names[i];
        } else {
            ++disabledCount;
        }
    }
    next.allDisabled = disabledCount == GroupCount();
    return next;
}

// Sets a busy flag for as long as it lives, however the scope is left, so
// that the commands waiting for the export are never held back for good.
class TScheduler::TBusyScope {
  public:
    TBusyScope(TScheduler& scheduler, bool& flag) : scheduler_(scheduler), flag_(flag) {
        scheduler_.SetFlag(flag_, true);
    }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;
    ~TBusyScope() { scheduler_.SetFlag(flag_, false); }

  private:
    TScheduler& scheduler_;
    bool& flag_;
};

// Holds the settings file for one pass over the groups, however it ends.
class TScheduler::TPassScope {
  public:
    explicit TPassScope(TSchedulerHost& host) : host_(host), mayExport_(host.BeginPass()) {}
    TPassScope(const TPassScope&) = delete;
    TPassScope& operator=(const TPassScope&) = delete;
    ~TPassScope() { host_.EndPass(); }
    bool MayExport() const { return mayExport_; }

  private:
    TSchedulerHost& host_;
    bool mayExport_;
};

void TScheduler::TimerEvent() {
    // A tick inside an Export Data run (an error box of its connect) would
    // start a second run under the first.
    if (Exporting())
        return;
    if (holds_ > 0) {
        tickHeld_ = true;
        return;
    }
    // Before the tick shows as busy, which shows its progress.
    BeginProgress(DueGroups());
    const TBusyScope tick(*this, tickRunning_);
    try {
        RunDueGroups();
    } catch (const std::exception& error) {
        // A failed tick must not stop the next one.
        status_.PostStatus(FormatText("Timer event failed: %p", {error.what()}));
    }
}

std::vector<TScheduler::TPassGroup> TScheduler::DueGroups() const {
    const int64_t due = timer_.Interval() / 1000;
    std::vector<TPassGroup> groups;
    for (size_t i = 0; i < GroupCount() && i < nextTimes_.size(); ++i) {
        if (table_.Records[i].Enable && nextTimes_[i] - scheduleBase_ == due)
            groups.push_back({i, table_.Names[i]});
    }
    return groups;
}

void TScheduler::BeginProgress(const std::vector<TPassGroup>& groups) {
    progress_.BeginPass();
    progress_.BeginGroup(groups.empty() ? std::string() : groups.front().name);
}

void TScheduler::RunPass(const std::function<void()>& work) {
    if (runner_)
        runner_(work);
    else
        work();
    if (progress_.CancelRequested())
        status_.PostStatus(CancelledText);
}

void TScheduler::RunDueGroups() {
    const TPassScope pass(host_);
    if (!paused_ && !stopped_ && pass.MayExport()) {
        // Taken now: the schedule may be computed again while the pass runs.
        const std::vector<TPassGroup> due = DueGroups();
        const TBusyScope busy(*this, exportBusy_);
        RunPass([this, &due] {
            for (const TPassGroup& group : due) {
                if (stopped_ || paused_ || progress_.CancelRequested())
                    break;
                try {
                    ShowGroup(group.name);
                    progress_.BeginGroup(group.name);
                    if (host_.ConnectForExport(true)) {
                        if (!progress_.CancelRequested())
                            host_.ExportGroup(static_cast<int>(group.index));
                    } else {
                        status_.PostStatus(NoConnectionText);
                    }
                } catch (const std::exception& error) {
                    // The rest of the tick still runs, or the schedule would stop for good.
                    status_.PostStatus(FormatText(ExportFailedText, {group.name, error.what()}));
                    break;
                }
            }
            host_.DisconnectPrimary();
        });
    }
    if (stopped_)
        StopSchedule();
    else
        StartSchedule();
    if (pass.MayExport())
        host_.SaveStartTimes();
}

void TScheduler::ExportNow(const std::vector<std::string>& names) {
    if (names.empty() || Exporting())
        return;
    std::vector<TPassGroup> chosen;
    for (size_t i = 0; i < GroupCount(); ++i) {
        if (std::find(names.begin(), names.end(), table_.Names[i]) != names.end())
            chosen.push_back({i, table_.Names[i]});
    }
    // Before the export shows as busy, which shows its progress.
    BeginProgress(chosen);
    {
        const TBusyScope busy(*this, exportBusy_);
        const TPassScope pass(host_);
        bool connected = false;
        if (pass.MayExport()) {
            timer_.SetInterval(0);
            RunPass([this, &chosen, &connected] {
                try {
                    connected = host_.ConnectForExport(false);
                } catch (const std::exception& error) {
                    // As a failed connect: nothing is exported and the
                    // schedule is computed again.
                    status_.PostStatus(FormatText(NoConnectionBecauseText, {error.what()}));
                }
                if (!connected)
                    return;
                for (const TPassGroup& group : chosen) {
                    if (stopped_ || progress_.CancelRequested())
                        break;
                    try {
                        progress_.BeginGroup(group.name);
                        host_.ExportGroup(static_cast<int>(group.index));
                    } catch (const std::exception& error) {
                        status_.PostStatus(
                            FormatText(ExportFailedText, {group.name, error.what()}));
                        break;
                    }
                }
                if (host_.UseSecondDatabase())
                    host_.DisconnectSecondary();
                host_.DisconnectPrimary();
            });
        }
        // Saved before the lock is given up: another program on this file
        // takes its start times from the file and would export them again.
        if (connected)
            host_.SaveStartTimes();
    }
    if (stopped_)
        StopSchedule();
    else
        StartSchedule();
}

void TScheduler::TogglePause() {
    paused_ = !paused_;
    if (observer_ != nullptr)
        observer_->ScheduleChanged();
}

void TScheduler::Cancel() {
    if (Exporting())
        progress_.RequestCancel();
}

void TScheduler::ToggleStop() {
    stopped_ = !stopped_;
    if (stopped_)
        StopSchedule();
    else
        StartSchedule();
}

void TScheduler::SystemTimeChanged() {
    status_.PostStatus("System time change detected");
    timeChangePending_ = true;
}

void TScheduler::Idle() {
    if (tickHeld_ && holds_ == 0 && !Exporting()) {
        tickHeld_ = false;
        TimerEvent();
    }
    if (!timeChangePending_ || Exporting())
        return;
    timeChangePending_ = false;
    // A clock that keeps being set would re-arm the timer for as long as that
    // lasts: once the armed due time has come, its groups are exported now.
    if (timer_.Enabled() && timer_.Interval() > 0 && armedDue_ && clock_() >= *armedDue_) {
        TimerEvent();
        return;
    }
    StopSchedule();
    StartSchedule();
}

void TScheduler::ReportNeverDue() {
    for (size_t i = 0; i < GroupCount(); ++i) {
        const TIniRecord& group = table_.Records[i];
        if (!group.Enable)
            continue;
        const std::optional<std::string> reason = NeverDueReason(group);
        if (reason && reported_.insert(table_.Names[i]).second) {
            status_.PostStatus(
                FormatText("PollGroup %p: never exported: %p", {table_.Names[i], *reason}));
        }
    }
}

void TScheduler::SetFlag(bool& flag, bool value) {
    const bool before = Exporting();
    flag = value;
    if (Exporting() != before && observer_ != nullptr)
        observer_->ExportingChanged();
}

void TScheduler::ShowGroup(const std::string& name) {
    OnMainThread([this, &name] {
        pollGroupText_ = name;
        if (observer_ != nullptr)
            observer_->ScheduleChanged();
    });
}

void TScheduler::SetLabels(const std::string& group, const std::string& time) {
    pollGroupText_ = group;
    pollTimeText_ = time;
    if (observer_ != nullptr)
        observer_->ScheduleChanged();
}
