#pragma once
// An open serial device: exclusive, raw 8N1, with the handset's blocking calls emulated by
// poll() on a non-blocking descriptor, so that a close or purge from another thread can wake
// a blocked wait, read or write at once.
#include "KernelObject.h"
#include "PortLock.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QueuedWrite;

class SerialPort : public KernelObject, public std::enable_shared_from_this<SerialPort> {
public:
    // Opens device for port (the port name only labels the message on stderr). Null with the
    // last error set when the device is missing, not a terminal, or open elsewhere: another
    // program's lock file or flock refuses it (root as well), and the message names the
    // holder.
    static std::shared_ptr<SerialPort> Open(const std::string& port, const std::string& device);
    ~SerialPort() override;
    // Whether path is a terminal device (a serial adapter, a pseudo-terminal), told from its
    // device number alone: opening a line to find out could already disturb it.
    static bool IsSerialDevice(const std::string& path);

    // Blocks until at least one byte has arrived, then returns what is there (up to toRead).
    BOOL Read(void* buffer, DWORD toRead, DWORD* read) override;
    // As Read, but gives up after timeoutMs (0: only what is there now) and then returns TRUE
    // with *read 0: for a caller that has a clock of its own to keep, such as a start test.
    BOOL ReadWithin(void* buffer, DWORD toRead, DWORD* read, int timeoutMs);
    // Waits until every byte written has left (tcdrain): the moment a command is on the line.
    BOOL Drain();
    // Writes every byte or fails; one caller at a time, so sentences never interleave.
    BOOL Write(const void* buffer, DWORD toWrite, DWORD* written) override;
    // Hands the bytes to the port's writer and returns at once: they go out after every write
    // handed over before them, with Write's rules. What the line takes now is written at once,
    // on the caller's thread; only a rest that would have to wait is left to a thread of the
    // writer's own, which lives while there is such a rest.
    std::shared_ptr<QueuedWrite> WriteQueued(const void* buffer, DWORD toWrite);
    void Close() override;

    BOOL SetMask(DWORD mask);
    BOOL WaitEvent(DWORD* eventMask);
    BOOL Purge(DWORD flags);
    BOOL SetBaudRate(DWORD baud);
    void SetWriteTimeout(DWORD milliseconds);
    int BlockedCalls() const;

    // A write that makes no progress for this long fails: the line is stuck.
    static constexpr DWORD kDefaultWriteTimeoutMs = 3000;

private:
    // Event is a WaitCommEvent: a purge ends reads and writes, not the wait for an event.
    enum class Direction { Input, Output, Event };
    struct Waiter {
        int wakeFd;
        Direction direction;
        DWORD abortError; // set by the waker, under m_mutex
    };

    SerialPort(int fd, std::unique_ptr<PortLock> lock) : m_fd(fd), m_lock(std::move(lock)) {}
    // Polls the descriptor for events until they come (0, revents set), the timeout runs out
    // (WAIT_TIMEOUT) or the call is woken (the error the waker chose).
    DWORD Block(short events, Direction direction, int timeoutMs, short* revents);
    bool IsClosed() const;
    static BOOL Fail(DWORD error);
    // Writes what the line takes without waiting; *written says how much.
    BOOL WriteNow(const char* bytes, DWORD toWrite, DWORD* written);
    // The writer thread: works off the queue, then ends.
    void WorkOffQueue();
    // PURGE_TXABORT: every write still queued fails, as the one under way does.
    void AbortQueuedWrites();

    const int m_fd;
    const std::unique_ptr<PortLock> m_lock; // the lock file, removed at the close
    mutable std::mutex m_mutex;             // guards the members below
    bool m_closed = false;
    DWORD m_mask = 0;
    DWORD m_writeTimeoutMs = kDefaultWriteTimeoutMs;
    std::vector<Waiter*> m_waiters;

    std::mutex m_writeMutex; // held for a whole WriteFile

    std::mutex m_queueMutex; // guards the writer's members below
    std::deque<std::shared_ptr<QueuedWrite>> m_queue;
    bool m_writerRuns = false; // a writer thread has the queue, or a write of it under way
};
