// The tick count and the system time, real and pinned by tests.
#include "TimeApi.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Checks the tick count and the system time in both of their states: pinned by a test, and
// following the real clocks. The pins outlive a single test, so TearDown clears both after each
// one; otherwise a later test would read a stale value. Real readings are compared with
// clock_gettime or time values taken around them, because an exact value can't be predicted.
class KernelClockTest : public ::testing::Test {
protected:
    void TearDown() override {
        ClearTestTickCount();
        ClearTestSystemTime();
    }
};

// The sum is made in 64 bits and cut to 32 only at the end, so it wraps at 2^32 milliseconds just
// as a DWORD tick count does.
DWORD MonotonicMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<DWORD>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                              static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u);
}

} // namespace

TEST_F(KernelClockTest, APinnedCountHoldsUntilAdvanced) {
    SetTestTickCount(1000);
    EXPECT_EQ(GetTickCount(), 1000u);
    EXPECT_EQ(GetTickCount(), 1000u);
    AdvanceTestTickCount(3725000);
    EXPECT_EQ(GetTickCount(), 3726000u);
}

TEST_F(KernelClockTest, TheDifferenceAcrossTheWrapIsTheElapsedTime) {
    SetTestTickCount(0xFFFFFF00u);
    DWORD start = GetTickCount();
    // 0xFFFFFF00 + 0x180 is 0x100000080, which a DWORD keeps as 0x80. The unsigned difference 0x80
    // - 0xFFFFFF00 wraps back to 0x180, the time that really passed.
    AdvanceTestTickCount(0x180);
    DWORD now = GetTickCount();
    EXPECT_EQ(now, 0x80u);
    EXPECT_LT(now, start);
    EXPECT_EQ(static_cast<DWORD>(now - start), 0x180u);
}

TEST_F(KernelClockTest, AdvancingTheRealCountPinsItAhead) {
    DWORD before = MonotonicMilliseconds();
    AdvanceTestTickCount(60000);
    DWORD pinned = GetTickCount();
    EXPECT_EQ(GetTickCount(), pinned);
    EXPECT_GE(static_cast<DWORD>(pinned - before), 60000u);
}

TEST_F(KernelClockTest, UnpinnedTheCountFollowsTheMonotonicClock) {
    SetTestTickCount(5);
    ClearTestTickCount();
    DWORD before = MonotonicMilliseconds();
    DWORD ticks = GetTickCount();
    DWORD after = MonotonicMilliseconds();
    // Unsigned differences survive a wrap between the readings. A count behind before would give a
    // huge difference and fail too.
    EXPECT_LE(static_cast<DWORD>(ticks - before), static_cast<DWORD>(after - before));
}

TEST_F(KernelClockTest, TheSystemTimeIsUtcUnlessPinned) {
    time_t before = time(nullptr);
    SYSTEMTIME st;
    GetSystemTime(&st);
    time_t after = time(nullptr);
    tm fields{};
    fields.tm_year = st.wYear - 1900;
    fields.tm_mon = st.wMonth - 1;
    fields.tm_mday = st.wDay;
    fields.tm_hour = st.wHour;
    fields.tm_min = st.wMinute;
    fields.tm_sec = st.wSecond;
    // timegm reads the fields as UTC and also fills in tm_wday, which the weekday check below
    // needs.
    time_t read = timegm(&fields);
    EXPECT_GE(read, before);
    EXPECT_LE(read, after);
    EXPECT_EQ(st.wDayOfWeek, fields.tm_wday);
    EXPECT_LT(st.wMilliseconds, 1000);

    SYSTEMTIME pinned{2011, 5, 6, 28, 9, 27, 50, 0};
    SetTestSystemTime(pinned);
    SYSTEMTIME got;
    GetSystemTime(&got);
    EXPECT_EQ(std::tie(got.wYear, got.wMonth, got.wDayOfWeek, got.wDay, got.wHour, got.wMinute,
                       got.wSecond, got.wMilliseconds),
              std::tie(pinned.wYear, pinned.wMonth, pinned.wDayOfWeek, pinned.wDay, pinned.wHour,
                       pinned.wMinute, pinned.wSecond, pinned.wMilliseconds));
    ClearTestSystemTime();
    GetSystemTime(&got);
    EXPECT_NE(got.wYear, 2011);
}
