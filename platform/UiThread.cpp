#include "UiThread.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <thread>

bool UiThread::IsUiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void UiThread::Invoke(const std::function<void()>& fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(
        app, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

void UiThread::Post(std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(
        app, [f = std::move(fn)] { f(); }, Qt::QueuedConnection);
}

void UiThread::PumpUntil(const std::function<bool()>& done) {
    while (!done()) {
        if (QCoreApplication::instance()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QCoreApplication::sendPostedEvents();
        }
        if (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void UiThread::ProcessPending() {
    if (!QCoreApplication::instance())
        return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
