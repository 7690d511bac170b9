// Pacing of a display that follows a stream (the console).
#include "platform/UpdatePacer.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = UpdatePacer::Clock;

// Checks how long UpdatePacer asks a caller to wait, in whole milliseconds, before its next
// update. The tests pass in their own time points and never sleep, so the results don't depend on
// the machine's speed. Each one alternates WaitBeforeUpdate, which takes the moment an update is
// wanted, with Updated, which records when it ran and so starts the next wait.
TEST(UpdatePacerTest, QuietUpdatesRunAtOnceAndCloseOnesWaitForTheFrame) {
    UpdatePacer pacer;
    const Clock::time_point t0 = Clock::now();
    EXPECT_EQ(pacer.WaitBeforeUpdate(t0), 0) << "the first update";
    pacer.Updated(t0);
    // 5 ms of the 16 ms frame have passed, which leaves 11.
    EXPECT_EQ(pacer.WaitBeforeUpdate(t0 + 5ms), 11);
    pacer.Updated(t0 + 16ms);
    EXPECT_EQ(pacer.WaitBeforeUpdate(t0 + 16ms + 2500us), 14) << "rounded up, never early";
    pacer.Updated(t0 + 32ms);
    EXPECT_EQ(pacer.WaitBeforeUpdate(t0 + 32ms + 16ms), 0) << "a frame later";
}

TEST(UpdatePacerTest, AStreamThatNeverIdlesSettlesToFiveUpdatesASecondAndAPauseEndsThat) {
    UpdatePacer pacer;
    Clock::time_point t = Clock::now();
    pacer.Updated(t);
    // Each update is wanted 1 ms after the last one ran.
    std::vector<int> waits;
    for (int i = 0; i < UpdatePacer::kBusyRequests + 1; ++i) {
        const int wait = pacer.WaitBeforeUpdate(t + 1ms);
        waits.push_back(wait);
        // Moves to the moment the update runs: the 1 ms before it was wanted plus the wait.
        t += 1ms + std::chrono::milliseconds(wait);
        pacer.Updated(t);
    }
    // The frame rule gives 16 - 1 = 15 until the request numbered kBusyRequests; from there the
    // interval is 200 ms, so 200 - 1 = 199.
    std::vector<int> expected(UpdatePacer::kBusyRequests - 1, 15);
    expected.push_back(199);
    expected.push_back(199);
    EXPECT_EQ(waits, expected);
    // Wanted a frame or more after the last update: the stream paused, and the next runs at once.
    EXPECT_EQ(pacer.WaitBeforeUpdate(t + 16ms), 0);
    pacer.Updated(t + 16ms);
    // Back to 15 rather than 199: the pause also cleared the count of busy requests.
    EXPECT_EQ(pacer.WaitBeforeUpdate(t + 17ms), 15);
}

TEST(UpdatePacerTest, AFramePacerKeepsToItsFrameHoweverBusy) {
    UpdatePacer pacer(17ms);
    Clock::time_point t = Clock::now();
    EXPECT_EQ(pacer.WaitBeforeUpdate(t), 0);
    pacer.Updated(t);
    // Three times the count that slows a default pacer down, yet the wait stays 17 - 1 = 16.
    for (int i = 0; i < 3 * UpdatePacer::kBusyRequests; ++i) {
        const int wait = pacer.WaitBeforeUpdate(t + 1ms);
        ASSERT_EQ(wait, 16) << "update " << i;
        t += 1ms + std::chrono::milliseconds(wait);
        pacer.Updated(t);
    }
}

TEST(UpdatePacerTest, AFrameIsTheScreensRefreshNeverShorterThanSixteenMilliseconds) {
    // 60 Hz gives about 16.67 ms and 30 Hz about 33.33 ms, both rounded up to a clock tick. 144 Hz
    // would give under 7 ms, so the 16 ms floor applies, as it does for rates that are no usable
    // number.
    const struct {
        double hz;
        Clock::duration frame;
    } cases[] = {
        {60, std::chrono::ceil<Clock::duration>(std::chrono::duration<double>(1.0 / 60))},
        {30, std::chrono::ceil<Clock::duration>(std::chrono::duration<double>(1.0 / 30))},
        {144, 16ms},
        {0, 16ms},
        {-1, 16ms},
        {std::numeric_limits<double>::quiet_NaN(), 16ms},
        {std::numeric_limits<double>::infinity(), 16ms},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdatePacer::FrameAt(c.hz), c.frame) << c.hz << " Hz";
}

} // namespace
