#include "app/cli/ServiceNotifier.h"

#include <systemd/sd-daemon.h>

#include <algorithm>
#include <cstdint>

namespace {

void Notify(const std::string& state) {
    sd_notify(0, state.c_str());
}

// One line: the service manager shows the status text as it is.
std::string StatusLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return "STATUS=" + text;
}

} // namespace

TServiceNotifier::TServiceNotifier() {
    uint64_t microseconds = 0;
    if (sd_watchdog_enabled(0, &microseconds) <= 0 || microseconds == 0)
        return;
    watchdogPeriod_ = std::chrono::microseconds(microseconds);
    // Twice per watchdog period, as the service manager advises.
    watchdog_.setInterval(static_cast<int>(std::max<uint64_t>(microseconds / 2000, 1)));
    QObject::connect(&watchdog_, &QTimer::timeout, [] { Notify("WATCHDOG=1"); });
    watchdog_.start();
    Notify("WATCHDOG=1");
}

void TServiceNotifier::Ready(const std::string& status) {
    Notify("READY=1\n" + StatusLine(status));
}

void TServiceNotifier::Status(const std::string& status) {
    Notify(StatusLine(status));
}

void TServiceNotifier::Reloading() {
    Notify("RELOADING=1\nSTATUS=Reading the settings file again");
}

void TServiceNotifier::Stopping() {
    Notify("STOPPING=1\nSTATUS=Writing the start times and closing the databases");
}
