#pragma once
// One write handed to a source's writer (WriteCommQueued): a serial line, a TCP peer. The
// caller does not wait for it: it asks when it likes whether the write is done and how it
// went, so that a line or peer that stops taking bytes never holds the thread that sent them.
// Safe to use from any thread.
#include "WinTypes.h"

#include <condition_variable>
#include <mutex>
#include <string>

class QueuedWrite {
public:
    QueuedWrite(const void* bytes, DWORD length);
    QueuedWrite(const QueuedWrite&) = delete;
    QueuedWrite& operator=(const QueuedWrite&) = delete;

    bool Done() const;
    // Once done: TRUE when every byte went to the line's driver; otherwise the error, as
    // WriteFile gives it (ERROR_GEN_FAILURE for a line that took nothing for the write's time
    // limit, ERROR_OPERATION_ABORTED for a purge, ERROR_INVALID_HANDLE for a close).
    BOOL Succeeded() const;
    DWORD Error() const;
    // Blocks until done: for a caller with nothing else to do meanwhile.
    void Wait() const;

    // The port's side: the bytes still to write, the part the line took at once dropped.
    const char* Rest() const { return m_bytes.data() + m_taken; }
    DWORD RestLength() const { return static_cast<DWORD>(m_bytes.size() - m_taken); }
    void Took(DWORD bytes) { m_taken += bytes; }
    void Finish(BOOL ok, DWORD error);

private:
    const std::string m_bytes;
    size_t m_taken = 0; // the writer's own, before it finishes
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_doneCv;
    bool m_done = false;
    BOOL m_ok = FALSE;
    DWORD m_error = 0;
};
