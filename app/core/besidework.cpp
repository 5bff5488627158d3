#include "app/core/besidework.h"

#include <QEventLoop>
#include <QMetaObject>

#include <atomic>
#include <exception>
#include <thread>

namespace besideWork {

void run(const std::function<void()>& work) {
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done.store(true);
        // Queued to the loop's thread: a quit posted before the loop runs is taken once it does,
        // and one still queued when the loop is gone goes with it.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (!done.load()) loop.exec();
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

} // namespace besideWork
