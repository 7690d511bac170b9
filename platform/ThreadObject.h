#pragma once
// A thread started by CreateThread. Its state is shared between the handle and the running
// routine, so closing the handle detaches the thread and the state goes when both are done.
#include "KernelObject.h"
#include "ThreadApi.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class ThreadObject : public KernelObject {
public:
    // Runs start(param) on a new thread at once; null with the last error set when the
    // system refuses a thread.
    static std::shared_ptr<ThreadObject> Start(LPTHREAD_START_ROUTINE start, void* param);

    // WAIT_OBJECT_0 once the routine has returned, WAIT_TIMEOUT if it has not within
    // milliseconds (INFINITE waits as long as it takes).
    DWORD Wait(DWORD milliseconds);
    DWORD Id() const { return m_id; }
    // Threads whose routine has not returned yet.
    static int LiveCount();

private:
    explicit ThreadObject(DWORD id) : m_id(id) {}
    void Finish();

    const DWORD m_id;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;

    static std::atomic<int> s_live;
    static std::atomic<DWORD> s_nextId;
};
