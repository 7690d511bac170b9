#pragma once
#include "WinTypes.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(void*);

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// Starts a thread at once. The handle may be waited for and must be closed; closing it does
// not stop the thread.
HANDLE CreateThread(void* security, size_t stackSize, LPTHREAD_START_ROUTINE start, void* param,
                    DWORD flags, DWORD* threadId);
// WAIT_OBJECT_0 once the thread has ended, WAIT_TIMEOUT if it has not within milliseconds,
// WAIT_FAILED (ERROR_INVALID_HANDLE) for a handle that is not an open thread's.
DWORD WaitForSingleObject(HANDLE h, DWORD milliseconds);

// Suspends the calling thread for at least this long.
void Sleep(DWORD milliseconds);

// Threads started by CreateThread whose routine has not returned yet, for tests that check
// none is left behind.
int LiveThreadCount();
