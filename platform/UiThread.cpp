#include "UiThread.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

// Work for the UI thread goes through a queue guarded by a standard mutex and a wake-up
// eventfd watched on the UI thread, so that every hand-over is visible to ThreadSanitizer
// (Qt's own queued calls synchronise through primitives it cannot see).
namespace {

struct Task {
    std::function<void()> fn;
    bool waited = false;
    bool done = false;
};

std::mutex g_mutex;
std::condition_variable g_doneCv;
std::deque<std::shared_ptr<Task>> g_queue;
int g_wakeFd = -1;
std::atomic<bool> g_ready{false};
std::thread::id g_uiThread;

void Wake() {
    uint64_t one = 1;
    ssize_t r = write(g_wakeFd, &one, sizeof one);
    (void)r;
}

// Runs the tasks queued so far, and only those: work that other threads post meanwhile waits
// for the next turn of the event loop, so a steady stream of posts (a console under a flood)
// never keeps timers, input and paints from their turn. Tasks are taken from the queue one at
// a time: a task that waits (a message box's loop, the close's pump) drains the queue itself,
// so the tasks behind it run inside its wait as they would in a real box, instead of sitting
// in a batch taken out of the queue before it.
void Drain() {
    size_t count = 0;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        count = g_queue.size();
    }
    for (; count > 0; --count) {
        std::shared_ptr<Task> t;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            if (g_queue.empty())
                return; // a wait inside an earlier task ran the rest
            t = std::move(g_queue.front());
            g_queue.pop_front();
        }
        t->fn();
        if (t->waited) {
            std::lock_guard<std::mutex> lock(g_mutex);
            t->done = true;
            g_doneCv.notify_all();
        }
    }
}

bool OnUiThreadOrNone() {
    return !g_ready.load() || std::this_thread::get_id() == g_uiThread;
}

} // namespace

void UiThread::Init() {
    if (g_ready.load() || !QCoreApplication::instance())
        return;
    g_uiThread = std::this_thread::get_id();
    g_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    auto* notifier =
        new QSocketNotifier(g_wakeFd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        uint64_t n;
        ssize_t r = read(g_wakeFd, &n, sizeof n);
        (void)r;
        Drain();
    });
    g_ready.store(true);
}

bool UiThread::IsUiThread() {
    return OnUiThreadOrNone();
}

void UiThread::Invoke(const std::function<void()>& fn) {
    if (OnUiThreadOrNone()) {
        fn();
        return;
    }
    auto t = std::make_shared<Task>();
    t->fn = fn;
    t->waited = true;
    std::unique_lock<std::mutex> lock(g_mutex);
    g_queue.push_back(t);
    Wake();
    g_doneCv.wait(lock, [&] { return t->done; });
}

void UiThread::Post(std::function<void()> fn) {
    if (!g_ready.load()) {
        fn();
        return;
    }
    auto t = std::make_shared<Task>();
    t->fn = std::move(fn);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_queue.push_back(std::move(t));
    }
    Wake();
}

void UiThread::PostAfter(int ms, std::function<void()> fn) {
    if (!g_ready.load()) {
        fn();
        return;
    }
    if (!OnUiThreadOrNone()) {
        Post([ms, fn = std::move(fn)]() mutable { PostAfter(ms, std::move(fn)); });
        return;
    }
    QTimer::singleShot(ms, Qt::PreciseTimer, QCoreApplication::instance(), std::move(fn));
}

void UiThread::PumpUntil(const std::function<bool()>& done, Input input) {
    const QEventLoop::ProcessEventsFlags flags =
        input == Input::Held ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents;
    while (!done()) {
        if (!g_ready.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        Drain();
        QCoreApplication::processEvents(flags, 5);
        if (done())
            break;
        // Sleep until work arrives from another thread, or a millisecond at most.
        pollfd p{g_wakeFd, POLLIN, 0};
        if (poll(&p, 1, 1) > 0) {
            uint64_t n;
            ssize_t r = read(g_wakeFd, &n, sizeof n);
            (void)r;
        }
    }
}

void UiThread::RunPosted() {
    if (g_ready.load())
        Drain();
}

void UiThread::ProcessPending() {
    if (!g_ready.load())
        return;
    Drain();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    Drain();
}
