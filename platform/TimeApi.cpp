/*
 * Serves a tick count and a UTC date, each of which a test can replace with a fixed value. Ticks
 * go through one atomic word without a lock, while the date, with its many fields, sits under
 * g_timeMutex. The two overrides are independent: setting or clearing one leaves the other as it
 * was.
 */
#include "TimeApi.h"

#include <atomic>
#include <ctime>
#include <mutex>
#include <optional>

namespace {

// Bit 32 says the count is pinned; the low 32 bits are the pinned count. One atomic word, so a
// reader never sees the flag of one setting with the count of another.
constexpr std::uint64_t kPinned = 1ull << 32;
std::atomic<std::uint64_t> g_testTicks{0};

std::mutex g_timeMutex;
std::optional<SYSTEMTIME> g_testTime;

DWORD RealTickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
              static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    // Dropping the upper bits makes the wrap: 4294967296 ms becomes 0, 4294967301 ms becomes 5.
    return static_cast<DWORD>(ms);
}

} // namespace

DWORD GetTickCount() {
    std::uint64_t test = g_testTicks.load();
    return (test & kPinned) ? static_cast<DWORD>(test) : RealTickCount();
}

void SetTestTickCount(DWORD ticks) {
    g_testTicks.store(kPinned | ticks);
}

void AdvanceTestTickCount(DWORD milliseconds) {
    std::uint64_t old = g_testTicks.load();
    for (;;) {
        DWORD base = (old & kPinned) ? static_cast<DWORD>(old) : RealTickCount();
        // The sum is cut to 32 bits before the flag is added, so a carry cannot reach bit 32:
        // 0xFFFFFFF0 plus 0x20 gives 0x10, still pinned.
        std::uint64_t next = kPinned | static_cast<DWORD>(base + milliseconds);
        // A failed exchange loads the current word into old, so the retry works from the newer
        // value.
        if (g_testTicks.compare_exchange_weak(old, next))
            return;
    }
}

void ClearTestTickCount() {
    g_testTicks.store(0);
}

void GetSystemTime(SYSTEMTIME* st) {
    if (!st)
        return;
    {
        std::lock_guard lock(g_timeMutex);
        if (g_testTime) {
            *st = *g_testTime;
            return;
        }
    }
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm utc{};
    gmtime_r(&ts.tv_sec, &utc);
    st->wYear = static_cast<WORD>(utc.tm_year + 1900);
    st->wMonth = static_cast<WORD>(utc.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(utc.tm_wday);
    st->wDay = static_cast<WORD>(utc.tm_mday);
    st->wHour = static_cast<WORD>(utc.tm_hour);
    st->wMinute = static_cast<WORD>(utc.tm_min);
    st->wSecond = static_cast<WORD>(utc.tm_sec);
    st->wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
}

void SetTestSystemTime(const SYSTEMTIME& st) {
    std::lock_guard lock(g_timeMutex);
    g_testTime = st;
}

void ClearTestSystemTime() {
    std::lock_guard lock(g_timeMutex);
    g_testTime.reset();
}
