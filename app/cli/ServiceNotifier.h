#pragma once

#include <QTimer>

#include <string>

// Tells the service manager about the program running as a service of
// Type=notify: when it is ready, what it is doing, and that it is alive.
// Outside a service (no NOTIFY_SOCKET) every call does nothing.
//
// The watchdog is fed by a timer of the program's own event loop, which the
// exports keep turning between their queries: a loop that stops, or an
// export stuck in a database call, stops feeding it and gets the service
// restarted.
class TServiceNotifier {
  public:
    TServiceNotifier();
    TServiceNotifier(const TServiceNotifier&) = delete;
    TServiceNotifier& operator=(const TServiceNotifier&) = delete;

    void Ready(const std::string& status);
    void Status(const std::string& status);
    void Reloading();
    void Stopping();

  private:
    QTimer watchdog_;
};
