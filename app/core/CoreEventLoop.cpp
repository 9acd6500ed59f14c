#include "app/core/CoreEventLoop.h"

#include "app/core/AppCore.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

TCoreEventLoop::TCoreEventLoop(TAppCore& core)
    : core_(core), timer_(core.Scheduler().Timer(), [&core] { core.Scheduler().TimerEvent(); }),
      clockWatch_([&core] { core.Scheduler().SystemTimeChanged(); }) {
    // aboutToBlock comes each time the event queue has been emptied.
    idle_ = QObject::connect(QAbstractEventDispatcher::instance(),
                             &QAbstractEventDispatcher::aboutToBlock,
                             [&core] { core.Scheduler().Idle(); });
    core.SetMessagePump([] {
        // An export on a thread of its own has no events to let through.
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            QCoreApplication::processEvents();
    });
}

TCoreEventLoop::~TCoreEventLoop() {
    QObject::disconnect(idle_);
    core_.SetMessagePump(nullptr);
}
