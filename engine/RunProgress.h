#pragma once

#include "odbc/QueryCancel.h"
#include "support/TimeValue.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

// How far the export under way has got, written by the threads that run it
// and read by another that shows it; and the operator's request to end it,
// which also ends the driver calls of the run's queries at once.
class TRunProgress {
  public:
    struct TSnapshot {
        std::string Group;
        int SiteSensor = 0;
        int SiteSensors = 0;
        // Rows taken from the databases so far, counted as they are fetched.
        int64_t Rows = 0;
        // The share of the group's time window written, 0 to 1, once known.
        std::optional<double> WindowShare;
        // Since the pass began.
        std::chrono::seconds Elapsed{0};
    };

    // A new pass over the groups begins: an earlier request is spent.
    void BeginPass();
    void BeginGroup(const std::string& groupName);
    void SetSiteSensor(int number, int count) {
        siteSensors_ = count;
        siteSensor_ = number;
    }
    void AddRows(int64_t rows) { rows_.fetch_add(rows, std::memory_order_relaxed); }
    // The time window the group's records fall in, and the time of the
    // record written last.
    void SetWindow(TimeValue start, TimeValue stop);
    void Reached(TimeValue t) { reached_.store(t, std::memory_order_relaxed); }
    TSnapshot Snapshot() const;

    void RequestCancel();
    bool CancelRequested() const { return cancel_.load(std::memory_order_relaxed); }
    // The queries of the run end their driver calls when the run is cancelled.
    TQueryCancel& Queries() { return queries_; }

  private:
    mutable std::mutex mutex_;
    std::string groupName_;
    std::chrono::steady_clock::time_point passBegan_ = std::chrono::steady_clock::now();
    std::atomic<int> siteSensor_ = 0;
    std::atomic<int> siteSensors_ = 0;
    std::atomic<int64_t> rows_ = 0;
    std::atomic<TimeValue> windowStart_ = 0;
    std::atomic<TimeValue> windowStop_ = 0;
    std::atomic<TimeValue> reached_ = 0;
    std::atomic<bool> cancel_ = false;
    TQueryCancel queries_;
};
