/*
 * Carries one write's outcome from the writer to its callers: Finish stores it under the mutex and
 * wakes Wait.
 */
#include "QueuedWrite.h"

QueuedWrite::QueuedWrite(const void* bytes, DWORD length)
    : m_bytes(static_cast<const char*>(bytes), length) {}

bool QueuedWrite::Done() const {
    std::lock_guard lock(m_mutex);
    return m_done;
}

BOOL QueuedWrite::Succeeded() const {
    std::lock_guard lock(m_mutex);
    return m_done && m_ok ? TRUE : FALSE;
}

DWORD QueuedWrite::Error() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}

void QueuedWrite::Wait() const {
    std::unique_lock lock(m_mutex);
    m_doneCv.wait(lock, [&] { return m_done; });
}

void QueuedWrite::Finish(BOOL ok, DWORD error) {
    std::lock_guard lock(m_mutex);
    // The first outcome stands: after Finish(FALSE, ERROR_OPERATION_ABORTED), a later Finish(TRUE,
    // 0) changes nothing.
    if (m_done)
        return;
    m_done = true;
    m_ok = ok;
    m_error = ok ? 0 : error;
    m_doneCv.notify_all();
}
