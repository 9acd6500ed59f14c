#include "app/core/MainThread.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <exception>
#include <thread>

void OnMainThread(const std::function<void()>& work) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() == application->thread()) {
        work();
        return;
    }
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        application,
        [&work, &error] {
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

void RunOffMainThread(const std::function<void()>& work) {
    QCoreApplication* application = QCoreApplication::instance();
    // Without an event loop there is nothing to keep going meanwhile.
    if (application == nullptr) {
        work();
        return;
    }
    std::exception_ptr error;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        // Wakes the waiting loop below.
        QMetaObject::invokeMethod(
            application, [] {}, Qt::QueuedConnection);
    });
    // Not a nested exec(): once the program is asked to quit, exec() would
    // return at once, and this wait must last until the work has ended.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    worker.join();
    if (error)
        std::rethrow_exception(error);
}
