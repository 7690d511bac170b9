#include "ByteSource.h"

#include "CommApi.h"
#include "FailureReason.h"
#include "FileApi.h"
#include "QueuedWrite.h"
#include "ThreadApi.h"
#include "WakeEvent.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

constexpr short kHangUp = POLLHUP | POLLERR | POLLNVAL;

int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

} // namespace

ByteSource::~ByteSource() {
    ::close(m_fd);
}

void ByteSource::ReportOpenFailure(const std::string& port, const std::string& name,
                                   const std::string& why) {
    FailureReason::Report("cannot open " + (port == name ? port : port + " (" + name + ")") + ": " +
                          why);
}

BOOL ByteSource::Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

bool ByteSource::IsClosed() const {
    std::lock_guard lock(m_mutex);
    return m_closed;
}

ssize_t ByteSource::ReadSome(void* buffer, size_t size) {
    return ::read(m_fd, buffer, size);
}

ssize_t ByteSource::WriteSome(const void* buffer, size_t size) {
    return ::write(m_fd, buffer, size);
}

void ByteSource::Flush(bool input, bool) {
    if (!input)
        return;
    // Bounded, so that a source flooding faster than it is emptied cannot hold the caller.
    char discard[4096];
    for (int i = 0; i < 64 && ReadSome(discard, sizeof discard) > 0; ++i) {
    }
}

void ByteSource::Close() {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    for (Waiter* waiter : m_waiters) {
        if (waiter->abortError == 0) {
            waiter->abortError = ERROR_INVALID_HANDLE;
            WakeEvent::Signal(waiter->wakeFd);
        }
    }
    Release();
}

DWORD ByteSource::Block(short events, Direction direction, int timeoutMs, short* revents) {
    Waiter waiter{WakeEvent::CurrentThreadFd(), direction, 0};
    if (waiter.wakeFd < 0)
        return ERROR_GEN_FAILURE;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return ERROR_INVALID_HANDLE;
        m_waiters.push_back(&waiter);
    }
    pollfd fds[2] = {{m_fd, events, 0}, {waiter.wakeFd, POLLIN, 0}};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int ready;
    for (;;) {
        ready = poll(fds, 2, timeoutMs >= 0 ? MillisecondsLeft(deadline) : -1);
        if (ready >= 0 || errno != EINTR)
            break;
    }
    DWORD abortError;
    {
        std::lock_guard lock(m_mutex);
        m_waiters.erase(std::find(m_waiters.begin(), m_waiters.end(), &waiter));
        abortError = waiter.abortError;
    }
    // Only a waker that set the error signals, and none can once we left the list: the event
    // is clean for this thread's next call.
    if (abortError != 0) {
        WakeEvent::Reset(waiter.wakeFd);
        return abortError;
    }
    if (ready < 0)
        return ERROR_GEN_FAILURE;
    if (ready == 0)
        return WAIT_TIMEOUT;
    *revents = fds[0].revents;
    return 0;
}

BOOL ByteSource::Read(void* buffer, DWORD toRead, DWORD* read) {
    return ReadWithin(buffer, toRead, read, -1);
}

BOOL ByteSource::ReadWithin(void* buffer, DWORD toRead, DWORD* read, int timeoutMs) {
    if (read)
        *read = 0;
    if (IsClosed())
        return Fail(ERROR_INVALID_HANDLE);
    if (m_ended.load())
        return Fail(ERROR_GEN_FAILURE);
    if (toRead == 0)
        return TRUE;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool waitFirst = m_drained.exchange(false) && !HasPending();
    for (;;) {
        if (!waitFirst) {
            ssize_t n = ReadSome(buffer, toRead);
            if (n > 0) {
                if (read)
                    *read = static_cast<DWORD>(n);
                m_drained = static_cast<DWORD>(n) < toRead;
                return TRUE;
            }
            // The end of a terminal or a stream is a hang-up; reporting it as 0 bytes read
            // would send the reader round its loop for ever.
            if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
                m_ended = true;
                return Fail(ERROR_GEN_FAILURE);
            }
            if (errno == EINTR)
                continue;
        }
        waitFirst = false;
        short revents = 0;
        const DWORD error = Block(POLLIN, Direction::Input,
                                  timeoutMs >= 0 ? MillisecondsLeft(deadline) : -1, &revents);
        if (error == WAIT_TIMEOUT)
            return TRUE;
        if (error)
            return Fail(error);
        if (!(revents & POLLIN) && (revents & kHangUp)) {
            m_ended = true;
            return Fail(ERROR_GEN_FAILURE);
        }
    }
}

BOOL ByteSource::Drain() {
    return IsClosed() ? Fail(ERROR_INVALID_HANDLE) : TRUE;
}

BOOL ByteSource::Write(const void* buffer, DWORD toWrite, DWORD* written) {
    std::lock_guard writeLock(m_writeMutex);
    DWORD timeoutMs;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return Fail(ERROR_INVALID_HANDLE);
        timeoutMs = m_writeTimeoutMs;
    }
    if (!CheckTakesCommands())
        return FALSE;
    const auto* bytes = static_cast<const char*>(buffer);
    DWORD done = 0;
    auto fail = [&](DWORD error) {
        if (written)
            *written = done;
        return Fail(error);
    };
    while (done < toWrite) {
        ssize_t n = WriteSome(bytes + done, toWrite - done);
        if (n > 0) {
            done += static_cast<DWORD>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return fail(ERROR_GEN_FAILURE);
        short revents = 0;
        DWORD error = Block(POLLOUT, Direction::Output, static_cast<int>(timeoutMs), &revents);
        if (error == WAIT_TIMEOUT)
            return fail(ERROR_GEN_FAILURE);
        if (error)
            return fail(error);
        if (revents & kHangUp)
            return fail(ERROR_GEN_FAILURE);
    }
    if (written)
        *written = done;
    return TRUE;
}

BOOL ByteSource::CheckTakesCommands() const {
    if (const std::string refusal = RefusesWrites(); !refusal.empty()) {
        FailureReason::Report("cannot send to " + m_name + ": " + refusal);
        return Fail(ERROR_ACCESS_DENIED);
    }
    return TRUE;
}

BOOL ByteSource::WriteNow(const char* bytes, DWORD toWrite, DWORD* written) {
    *written = 0;
    if (IsClosed())
        return Fail(ERROR_INVALID_HANDLE);
    while (*written < toWrite) {
        const ssize_t n = WriteSome(bytes + *written, toWrite - *written);
        if (n > 0) {
            *written += static_cast<DWORD>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return TRUE;
        return Fail(ERROR_GEN_FAILURE);
    }
    return TRUE;
}

std::shared_ptr<QueuedWrite> ByteSource::WriteQueued(const void* buffer, DWORD toWrite) {
    auto write = std::make_shared<QueuedWrite>(buffer, toWrite);
    // A source that only listens says so on the caller's thread, where the box's details
    // are read, whatever is queued.
    if (!CheckTakesCommands()) {
        write->Finish(FALSE, GetLastError());
        return write;
    }
    std::lock_guard queue(m_queueMutex);
    if (!m_writerRuns) {
        // Nothing is ahead of it, so it may go at once; a Write of another caller under way
        // has the line, and then the bytes wait their turn.
        std::unique_lock line(m_writeMutex, std::try_to_lock);
        if (line.owns_lock()) {
            DWORD took = 0;
            if (!WriteNow(write->Rest(), write->RestLength(), &took)) {
                write->Finish(FALSE, GetLastError());
                return write;
            }
            write->Took(took);
            if (write->RestLength() == 0) {
                write->Finish(TRUE, 0);
                return write;
            }
        }
        // The thread holds the source, so the source outlives a close that comes meanwhile;
        // the close wakes the thread's write, and the thread ends with the queue.
        try {
            std::thread(&ByteSource::WorkOffQueue, shared_from_this()).detach();
        } catch (const std::system_error&) {
            write->Finish(FALSE, ERROR_GEN_FAILURE);
            return write;
        }
        m_writerRuns = true;
    }
    m_queue.push_back(write);
    return write;
}

void ByteSource::WorkOffQueue() {
    for (;;) {
        std::shared_ptr<QueuedWrite> write;
        {
            std::lock_guard queue(m_queueMutex);
            if (m_queue.empty()) {
                m_writerRuns = false;
                return;
            }
            write = m_queue.front();
            m_queue.pop_front();
        }
        DWORD written = 0;
        const BOOL ok = Write(write->Rest(), write->RestLength(), &written);
        write->Finish(ok, ok ? 0 : GetLastError());
    }
}

void ByteSource::AbortQueuedWrites() {
    std::deque<std::shared_ptr<QueuedWrite>> aborted;
    {
        std::lock_guard queue(m_queueMutex);
        aborted.swap(m_queue);
    }
    for (const auto& write : aborted)
        write->Finish(FALSE, ERROR_OPERATION_ABORTED);
}

BOOL ByteSource::SetMask(DWORD mask) {
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return Fail(ERROR_INVALID_HANDLE);
    m_mask = mask;
    return TRUE;
}

BOOL ByteSource::WaitEvent(DWORD* eventMask) {
    if (eventMask)
        *eventMask = 0;
    DWORD mask;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return Fail(ERROR_INVALID_HANDLE);
        mask = m_mask;
    }
    short events = 0;
    if (mask & EV_RXCHAR)
        events |= POLLIN;
    if (mask & (EV_BREAK | EV_ERR))
        events |= POLLPRI;
    // With nothing to wait for, the wait would only ever end by a close.
    if (events == 0)
        return Fail(ERROR_INVALID_PARAMETER);
    if (m_ended.load())
        return Fail(ERROR_GEN_FAILURE);
    if ((mask & EV_RXCHAR) && HasPending()) {
        if (eventMask)
            *eventMask = EV_RXCHAR;
        return TRUE;
    }
    short revents = 0;
    if (DWORD error = Block(events, Direction::Event, -1, &revents))
        return Fail(error);
    // Checked before input: a hung-up terminal also reports itself readable, for ever.
    if (revents & kHangUp)
        return Fail(ERROR_GEN_FAILURE);
    DWORD happened = 0;
    if (revents & POLLIN)
        happened |= EV_RXCHAR;
    if (revents & POLLPRI)
        happened |= (mask & EV_ERR) ? EV_ERR : EV_BREAK;
    if (eventMask)
        *eventMask = happened;
    return TRUE;
}

BOOL ByteSource::Purge(DWORD flags) {
    if (IsClosed())
        return Fail(ERROR_INVALID_HANDLE);
    // Writes that were handed over and have not begun end too, and first: the writer, woken
    // from the write under way, finds none left to send after a purge meant to stop the
    // sending, such as the one that closes the port.
    if (flags & PURGE_TXABORT)
        AbortQueuedWrites();
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return Fail(ERROR_INVALID_HANDLE);
        // Only the calls blocked now end; a call that starts after the purge blocks as usual.
        for (Waiter* waiter : m_waiters) {
            bool abort = (waiter->direction == Direction::Input && (flags & PURGE_RXABORT) != 0) ||
                         (waiter->direction == Direction::Output && (flags & PURGE_TXABORT) != 0);
            if (abort && waiter->abortError == 0) {
                waiter->abortError = ERROR_OPERATION_ABORTED;
                WakeEvent::Signal(waiter->wakeFd);
            }
        }
    }
    bool input = (flags & PURGE_RXCLEAR) != 0, output = (flags & PURGE_TXCLEAR) != 0;
    if (input || output)
        Flush(input, output);
    return TRUE;
}

BOOL ByteSource::SetBaudRate(DWORD) {
    return IsClosed() ? Fail(ERROR_INVALID_HANDLE) : TRUE;
}

void ByteSource::SetWriteTimeout(DWORD milliseconds) {
    std::lock_guard lock(m_mutex);
    m_writeTimeoutMs = std::min<DWORD>(milliseconds, 0x7FFFFFFF);
}

int ByteSource::BlockedCalls() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_waiters.size());
}
