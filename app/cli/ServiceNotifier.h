#pragma once

#include <QTimer>

#include <chrono>
#include <string>

// Tells the service manager about the program running as a service of
// Type=notify: when it is ready, what it is doing, and that it is alive.
// Outside a service (no NOTIFY_SOCKET) every call does nothing.
//
// The watchdog is fed by a timer of the program's own event loop, which runs
// beside the exports: a loop that stops stops feeding it and gets the
// service restarted. An export stuck in a database call does not; the
// timeouts of its calls end it.
class TServiceNotifier {
  public:
    TServiceNotifier();
    TServiceNotifier(const TServiceNotifier&) = delete;
    TServiceNotifier& operator=(const TServiceNotifier&) = delete;

    void Ready(const std::string& status);
    void Status(const std::string& status);
    void Reloading();
    void Stopping();
    // The service manager's watchdog period; 0 without a watchdog.
    std::chrono::microseconds WatchdogPeriod() const { return watchdogPeriod_; }

  private:
    QTimer watchdog_;
    std::chrono::microseconds watchdogPeriod_{0};
};
