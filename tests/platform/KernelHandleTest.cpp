// Handles: what a call on a handle that names nothing does, and that values are never reused.
#include "CString.h"
#include "CommApi.h"
#include "FileApi.h"
#include "KernelTempFolder.h"
#include "ThreadApi.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>

namespace {

// Calls the handle functions with handles they must refuse, and checks that each failure leaves
// ERROR_INVALID_HANDLE. The calls are wrapped in one table so that the same checks can run over
// every function for null, closed and invented handles, and over chosen ones for a live handle of
// the wrong kind. The remaining tests show that a closed value isn't handed out again while files
// are opened and closed in turn, and that the last error is kept per thread.
struct HandleCall {
    const char* legend;
    std::function<bool(HANDLE)> succeeds;
};

// The wrong-kind test picks entries by index, for example 4 for WaitCommEvent and 9 for
// WaitForSingleObject. A new entry belongs at the end, or those indices must change with it.
const HandleCall kCalls[] = {
    {"ReadFile",
     [](HANDLE h) {
         char b[4];
         // A value the call wouldn't leave by chance, so a zero afterwards shows that the failed
         // read set the count.
         DWORD n = 99;
         BOOL ok = ReadFile(h, b, sizeof b, &n, nullptr);
         EXPECT_EQ(n, 0u) << "a failed read reports no bytes";
         return ok != FALSE;
     }},
    {"WriteFile",
     [](HANDLE h) {
         DWORD n = 99;
         return WriteFile(h, "x", 1, &n, nullptr) != FALSE;
     }},
    {"SetFilePointer",
     [](HANDLE h) { return SetFilePointer(h, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER; }},
    {"SetCommMask", [](HANDLE h) { return SetCommMask(h, EV_RXCHAR) != FALSE; }},
    {"WaitCommEvent",
     [](HANDLE h) {
         DWORD mask = 99;
         return WaitCommEvent(h, &mask, nullptr) != FALSE;
     }},
    {"PurgeComm", [](HANDLE h) { return PurgeComm(h, 0x0F) != FALSE; }},
    {"EscapeCommFunction", [](HANDLE h) { return EscapeCommFunction(h, CLRIR) != FALSE; }},
    {"SetCommBaudRate", [](HANDLE h) { return SetCommBaudRate(h, 4800) != FALSE; }},
    {"SetCommWriteTimeout", [](HANDLE h) { return SetCommWriteTimeout(h, 10) != FALSE; }},
    {"WaitForSingleObject", [](HANDLE h) { return WaitForSingleObject(h, 0) != WAIT_FAILED; }},
    {"CloseHandle", [](HANDLE h) { return CloseHandle(h) != FALSE; }},
};

void ExpectEveryCallFailsWithInvalidHandle(HANDLE h, const char* which) {
    for (const auto& call : kCalls) {
        // Reset before every call; otherwise the error of the previous entry would satisfy the
        // check for a call that set none.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(call.succeeds(h)) << call.legend << " on " << which;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << call.legend << " on " << which;
    }
}

// Opens with share 0, so a second open of the same folder's file works only after the first handle
// is closed. The caller closes the handle.
HANDLE OpenScratchFile(const KernelTempFolder& folder) {
    HANDLE h = CreateFileW(CString::FromUtf8(folder.PathOf("scratch")).GetString(),
                           GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    return h;
}

DWORD Idle(void*) {
    return 0;
}

} // namespace

TEST(KernelHandleTest, CallsOnHandlesThatNameNothingFailWithInvalidHandle) {
    KernelTempFolder folder;
    HANDLE closed = OpenScratchFile(folder);
    // Closed on purpose: the value was valid a moment ago, which is a different case from one that
    // never named anything.
    ASSERT_TRUE(CloseHandle(closed));

    ExpectEveryCallFailsWithInvalidHandle(nullptr, "handle 0");
    ExpectEveryCallFailsWithInvalidHandle(INVALID_HANDLE_VALUE, "INVALID_HANDLE_VALUE");
    ExpectEveryCallFailsWithInvalidHandle(closed, "a closed handle");
    ExpectEveryCallFailsWithInvalidHandle(reinterpret_cast<HANDLE>(0x7FFFFFF0), "a made-up value");
}

TEST(KernelHandleTest, CallsOnAHandleOfTheWrongKindFailWithInvalidHandle) {
    KernelTempFolder folder;
    HANDLE file = OpenScratchFile(folder);
    // Idle may have returned before the calls are made. The handle still names a thread until it
    // is closed, so the kind check has something to refuse.
    HANDLE thread = CreateThread(nullptr, 0, Idle, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);

    struct Case {
        const char* legend;
        HANDLE h;
        std::function<bool(HANDLE)> succeeds;
    } cases[] = {
        {"WaitCommEvent on a file", file, kCalls[4].succeeds},
        {"PurgeComm on a file", file, kCalls[5].succeeds},
        {"SetCommBaudRate on a file", file, kCalls[7].succeeds},
        {"WaitForSingleObject on a file", file, kCalls[9].succeeds},
        {"ReadFile on a thread", thread, kCalls[0].succeeds},
        {"WriteFile on a thread", thread, kCalls[1].succeeds},
        {"SetFilePointer on a thread", thread, kCalls[2].succeeds},
    };
    for (const auto& c : cases) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(c.succeeds(c.h)) << c.legend;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << c.legend;
    }
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_TRUE(CloseHandle(file));
}

TEST(KernelHandleTest, HandleValuesAreNeverReusedAndAStaleOneStaysDead) {
    KernelTempFolder folder;
    // Counts are compared with this start value, so handles that are already open elsewhere in the
    // process don't matter.
    int before = LiveHandleCount();
    std::set<HANDLE> seen;
    HANDLE previous = nullptr;
    for (int i = 0; i < 5; ++i) {
        HANDLE h = OpenScratchFile(folder);
        EXPECT_NE(h, nullptr);
        EXPECT_TRUE(seen.insert(h).second) << "handle value handed out twice";
        // The file opened now is the same "scratch" that previous named. If the values were
        // reused, this write would go through to it; instead the old handle must stay dead.
        if (previous) {
            SetLastError(ERROR_SUCCESS);
            EXPECT_FALSE(WriteFile(previous, "x", 1, nullptr, nullptr))
                << "a closed handle reached the file opened after it";
            EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        }
        EXPECT_EQ(LiveHandleCount(), before + 1);
        EXPECT_TRUE(CloseHandle(h));
        previous = h;
    }
    EXPECT_EQ(LiveHandleCount(), before);
}

TEST(KernelHandleTest, LastErrorBelongsToEachThread) {
    SetLastError(ERROR_SHARING_VIOLATION);
    DWORD atStart = 99, afterOwnFailure = 0;
    // The new thread starts at ERROR_SUCCESS despite the error set before it began, and its own
    // failure doesn't reach the outer thread. The join comes before the two locals are read.
    std::thread([&] {
        atStart = GetLastError();
        CloseHandle(nullptr);
        afterOwnFailure = GetLastError();
    }).join();
    EXPECT_EQ(atStart, ERROR_SUCCESS);
    EXPECT_EQ(afterOwnFailure, ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
}
