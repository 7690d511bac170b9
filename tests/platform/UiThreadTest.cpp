// Work handed to the UI thread from others.
#include "platform/UiThread.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(UiThreadTest, PostsAndInvokesRunOnTheUiThreadInOrder) {
    const auto ui = std::this_thread::get_id();
    std::vector<int> order;
    std::atomic<bool> onUi{true};
    std::thread other([&] {
        for (int i = 0; i < 3; ++i) {
            UiThread::Post([&, i] {
                onUi = onUi && std::this_thread::get_id() == ui;
                order.push_back(i);
            });
        }
        UiThread::Invoke([&] { order.push_back(3); });
    });
    UiThread::PumpUntil([&] { return order.size() == 4; });
    other.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(onUi);
}

TEST(UiThreadTest, AThreadThatNeverStopsPostingLeavesTimersTheirTurn) {
    // What the console does under a flood: each task takes a while, and the next is always
    // queued before the last one ends. The event loop must still get to its timers (and so
    // to the user's clicks and to paints).
    std::atomic<bool> stop{false};
    std::atomic<int> queued{0};
    std::thread poster([&] {
        const auto giveUp = std::chrono::steady_clock::now() + 10s;
        while (!stop && std::chrono::steady_clock::now() < giveUp) {
            if (queued < 2) {
                ++queued;
                UiThread::Post([&] {
                    std::this_thread::sleep_for(1ms);
                    --queued;
                });
            }
            std::this_thread::yield();
        }
        stop = true;
    });
    QEventLoop loop;
    bool fired = false;
    QTimer::singleShot(20, &loop, [&] {
        fired = !stop;
        stop = true;
        loop.quit();
    });
    // Ends as soon as the timer fires, or when the poster gives up after ten seconds.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (stop)
            loop.quit();
    });
    watch.start(100);
    loop.exec();
    poster.join();
    UiThread::PumpUntil([&] { return queued == 0; });
    EXPECT_TRUE(fired) << "the timer never ran while tasks kept arriving";
}

TEST(UiThreadTest, WorkQueuedBehindATaskThatWaitsRunsInsideItsWait) {
    // A posted task that waits (a message box's loop, the close's pump) must not hold back the
    // work posted after it: in a real box that work runs, and a worker may be waiting for it.
    bool secondRan = false;
    bool secondRanInsideFirst = false;
    std::thread other([&] {
        UiThread::Post([&] {
            const auto giveUp = std::chrono::steady_clock::now() + 10s;
            UiThread::PumpUntil(
                [&] { return secondRan || std::chrono::steady_clock::now() > giveUp; },
                UiThread::Input::Held);
            secondRanInsideFirst = secondRan;
        });
        UiThread::Post([&] { secondRan = true; });
    });
    other.join(); // both are queued before the UI thread takes either
    UiThread::PumpUntil([&] { return secondRan; });
    EXPECT_TRUE(secondRanInsideFirst);
}

} // namespace
