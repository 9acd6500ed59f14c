/*
 * The run threads keep the progress in atomics, which they set without the lock; the mutex guards
 * only the group name and the pass start. Snapshot reads the fields one at a time, so a snapshot
 * taken during BeginGroup may mix values from both groups.
 */
#include "engine/RunProgress.h"

#include <algorithm>

void TRunProgress::BeginPass() {
    {
        const std::lock_guard lock(mutex_);
        passBegan_ = std::chrono::steady_clock::now();
    }
    // A request from an earlier pass must not end this one, so both the flag and the query cancel
    // are reset.
    cancel_ = false;
    queries_.Reset();
}

void TRunProgress::BeginGroup(const std::string& groupName) {
    const std::lock_guard lock(mutex_);
    groupName_ = groupName;
    siteSensor_ = 0;
    siteSensors_ = 0;
    rows_ = 0;
    windowStart_ = 0;
    windowStop_ = 0;
    reached_ = 0;
}

void TRunProgress::SetWindow(TimeValue start, TimeValue stop) {
    windowStart_ = start;
    windowStop_ = stop;
    // The share stays 0 until a record is written.
    reached_ = start;
}

TRunProgress::TSnapshot TRunProgress::Snapshot() const {
    TSnapshot snapshot;
    {
        const std::lock_guard lock(mutex_);
        snapshot.Group = groupName_;
        snapshot.Elapsed = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::steady_clock::now() - passBegan_);
    }
    snapshot.SiteSensor = siteSensor_;
    snapshot.SiteSensors = siteSensors_;
    snapshot.Rows = rows_.load(std::memory_order_relaxed);
    const TimeValue start = windowStart_;
    const TimeValue stop = windowStop_;
    // For example, a start of 1000, a stop of 2000 and a reached time of 1250 give 0.25. The clamp
    // keeps a reached time outside the window between 0 and 1.
    if (stop > start) {
        const double done = static_cast<double>(reached_.load() - start);
        snapshot.WindowShare = std::clamp(done / static_cast<double>(stop - start), 0.0, 1.0);
    }
    return snapshot;
}

void TRunProgress::RequestCancel() {
    cancel_ = true;
    queries_.Cancel();
}
