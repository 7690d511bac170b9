/*
 * Runs each routine on a detached std::thread and lets waiters learn of its end through a flag and
 * a condition variable instead of a join.
 */
#include "ThreadObject.h"

#include "FileApi.h"

#include <chrono>
#include <system_error>
#include <thread>

std::atomic<int> ThreadObject::s_live{0};
std::atomic<DWORD> ThreadObject::s_nextId{1};

std::shared_ptr<ThreadObject> ThreadObject::Start(LPTHREAD_START_ROUTINE start, void* param) {
    std::shared_ptr<ThreadObject> self(new ThreadObject(s_nextId.fetch_add(1)));
    // Raised before the launch, since a short routine could otherwise finish and count down first;
    // a refused launch takes it back.
    ++s_live;
    try {
        // The captured self keeps the mutex and condition variable alive until Finish returns,
        // even with the handle closed.
        std::thread([self, start, param] {
            start(param);
            self->Finish();
        }).detach();
    } catch (const std::system_error&) {
        --s_live;
        SetLastError(ERROR_GEN_FAILURE);
        return nullptr;
    }
    return self;
}

void ThreadObject::Finish() {
    {
        std::lock_guard lock(m_mutex);
        // Counted down before a waiter can see the end, so a test that waited finds 0.
        --s_live;
        m_done = true;
    }
    m_ended.notify_all();
}

DWORD ThreadObject::Wait(DWORD milliseconds) {
    std::unique_lock lock(m_mutex);
    if (milliseconds == INFINITE) {
        m_ended.wait(lock, [this] { return m_done; });
        return WAIT_OBJECT_0;
    }
    bool done =
        m_ended.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_done; });
    return done ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

int ThreadObject::LiveCount() {
    return s_live.load();
}
