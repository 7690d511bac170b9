/*
 * Maps the handle-based thread calls onto ThreadObject: creation puts the started object into the
 * handle table, and a wait looks it up there by its handle.
 */
#include "ThreadApi.h"

#include "FileApi.h"
#include "HandleTable.h"
#include "ThreadObject.h"

#include <chrono>
#include <thread>

HANDLE CreateThread(void*, size_t, LPTHREAD_START_ROUTINE start, void* param, DWORD,
                    DWORD* threadId) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The routine may already be running, or have returned, before the id is written and the
    // handle exists.
    auto thread = ThreadObject::Start(start, param);
    if (!thread)
        return nullptr;
    if (threadId)
        *threadId = thread->Id();
    return HandleTable::Instance().Add(thread);
}

DWORD WaitForSingleObject(HANDLE h, DWORD milliseconds) {
    auto thread = HandleTable::Instance().FindAs<ThreadObject>(h);
    return thread ? thread->Wait(milliseconds) : WAIT_FAILED;
}

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int LiveThreadCount() {
    return ThreadObject::LiveCount();
}
