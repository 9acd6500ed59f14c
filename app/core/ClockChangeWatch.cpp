#include "app/core/ClockChangeWatch.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <utility>

namespace {

// The timer itself is never meant to expire; if it does, it is armed again.
constexpr time_t TenYears = time_t{10} * 366 * 86400;

} // namespace

TClockChangeWatch::TClockChangeWatch(std::function<void()> changed) : changed_(std::move(changed)) {
    fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0)
        return;
    if (!Arm()) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Readable(); });
}

TClockChangeWatch::~TClockChangeWatch() {
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

bool TClockChangeWatch::Arm() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    itimerspec expiry{};
    expiry.it_value.tv_sec = now.tv_sec + TenYears;
    return timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &expiry, nullptr) == 0;
}

void TClockChangeWatch::Readable() {
    uint64_t expirations = 0;
    const ssize_t result = ::read(fd_, &expirations, sizeof expirations);
    if (result < 0 && errno == EAGAIN)
        return;
    const bool changed = result < 0 && errno == ECANCELED;
    Arm();
    if (changed)
        changed_();
}
