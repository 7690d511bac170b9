// Threads: started at once, waited for with and without a limit, detached by closing.
#include "FileApi.h"
#include "ThreadApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <set>
#include <thread>

namespace {

// A routine that runs until the test opens its gate.
struct Gate {
    std::promise<void> open;
    // Built from open, so it has to be declared after it.
    std::shared_future<void> opened = open.get_future().share();
    // Lets a test see the routine's end when it has already closed the handle and can't wait on
    // it.
    std::promise<void> done;
    // Atomic, because the started thread raises it while the test's thread may read it.
    std::atomic<int> runs{0};
};

DWORD WaitAtGate(void* param) {
    auto* gate = static_cast<Gate*>(param);
    ++gate->runs;
    gate->opened.wait();
    gate->done.set_value();
    return 0;
}

DWORD Count(void* param) {
    ++*static_cast<std::atomic<int>*>(param);
    return 0;
}

// Linux lists one entry here for each thread of the process, the main one included.
int SystemThreadsOfThisProcess() {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                          std::filesystem::directory_iterator()));
}

} // namespace

TEST(KernelThreadTest, AWaitTimesOutWhileTheThreadRunsAndSucceedsOnceItEnded) {
    Gate gate;
    DWORD id = 0;
    HANDLE h = CreateThread(nullptr, 0, WaitAtGate, &gate, 0, &id);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(id, 0u);
    // A limit of 0 only asks and returns at once; 20 really waits. The gate is still shut, so both
    // must time out however slow the machine is.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(h, 20), WAIT_TIMEOUT);
    gate.open.set_value();
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0) << "an ended thread stays signalled";
    EXPECT_EQ(gate.runs, 1);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(KernelThreadTest, ClosingTheHandleLetsTheThreadRunToItsEnd) {
    int handles = LiveHandleCount();
    Gate gate;
    HANDLE h = CreateThread(nullptr, 0, WaitAtGate, &gate, 0, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(LiveHandleCount(), handles);
    // The handle is gone but its thread still waits at the gate, so the two counts must be kept
    // apart.
    EXPECT_EQ(LiveThreadCount(), 1);
    gate.open.set_value();
    gate.done.get_future().wait();
    // done is set just before the routine returns, so the thread may still be counted for a
    // moment. Waiting here also keeps gate alive until the thread has finished with it.
    while (LiveThreadCount() != 0)
        std::this_thread::yield();
    EXPECT_EQ(gate.runs, 1);
}

TEST(KernelThreadTest, AHundredStartsLeaveNoThreadOrHandleBehind) {
    int handles = LiveHandleCount();
    // Taken before the first start, as the process may already have other threads.
    int systemThreads = SystemThreadsOfThisProcess();
    std::atomic<int> runs{0};
    std::set<DWORD> ids;
    for (int i = 0; i < 100; ++i) {
        DWORD id = 0;
        HANDLE h = CreateThread(nullptr, 0, Count, &runs, 0, &id);
        ASSERT_NE(h, nullptr);
        ids.insert(id);
        // Each thread is waited for and closed before the next starts, so runs is exactly 100
        // after the loop, with no further waiting.
        ASSERT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
        ASSERT_TRUE(CloseHandle(h));
    }
    EXPECT_EQ(runs, 100);
    EXPECT_EQ(ids.size(), 100u) << "thread ids repeat";
    EXPECT_EQ(LiveThreadCount(), 0);
    EXPECT_EQ(LiveHandleCount(), handles);
    // The system threads end a moment after their routines; each must end. A sanitizer's
    // runtime may start one background thread of its own meanwhile.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (SystemThreadsOfThisProcess() > systemThreads &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_LE(SystemThreadsOfThisProcess(), systemThreads + 1);
}

TEST(KernelThreadTest, ARoutineIsRequired) {
    // CreateThread reports failure with a null handle, whereas CreateFileW returns
    // INVALID_HANDLE_VALUE.
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}
