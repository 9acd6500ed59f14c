#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// How far the export under way has got, written by the thread that runs it
// and read by another that shows it; and the operator's request to end it.
class TRunProgress {
  public:
    struct TSnapshot {
        std::string Group;
        int SiteSensor = 0;
        int SiteSensors = 0;
        int64_t Rows = 0;
    };

    void BeginGroup(const std::string& group) {
        const std::lock_guard lock(mutex_);
        group_ = group;
        siteSensor_ = 0;
        siteSensors_ = 0;
        rows_ = 0;
    }
    void SetSiteSensor(int number, int count) {
        siteSensors_ = count;
        siteSensor_ = number;
    }
    void AddRows(int64_t rows) { rows_.fetch_add(rows, std::memory_order_relaxed); }
    TSnapshot Snapshot() const {
        const std::lock_guard lock(mutex_);
        return {group_, siteSensor_, siteSensors_, rows_.load(std::memory_order_relaxed)};
    }

    void RequestCancel() { cancel_ = true; }
    bool CancelRequested() const { return cancel_; }
    // A new pass over the groups begins: an earlier request is spent.
    void ClearCancel() { cancel_ = false; }

  private:
    mutable std::mutex mutex_;
    std::string group_;
    std::atomic<int> siteSensor_ = 0;
    std::atomic<int> siteSensors_ = 0;
    std::atomic<int64_t> rows_ = 0;
    std::atomic<bool> cancel_ = false;
};
