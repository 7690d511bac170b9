#pragma once
// What a receiver sits behind, as the reader and fixora-ttff see it: a serial device, a TCP
// stream, UDP datagrams, a gpsd daemon or a capture played back. Each kind is a small class
// over one descriptor; this base keeps the handset's blocking calls for all of them, emulated
// by poll() on a non-blocking descriptor, so that a close or purge from another thread wakes
// a blocked wait, read or write at once, and a source that ends is a hang-up whatever it is.
#include "KernelObject.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QueuedWrite;

class ByteSource : public KernelObject, public std::enable_shared_from_this<ByteSource> {
public:
    ~ByteSource() override;

    // Blocks until at least one byte has arrived, then returns what is there (up to toRead).
    BOOL Read(void* buffer, DWORD toRead, DWORD* read) override;
    // As Read, but gives up after timeoutMs (0: only what is there now) and then returns TRUE
    // with *read 0: for a caller that has a clock of its own to keep, such as a start test.
    BOOL ReadWithin(void* buffer, DWORD toRead, DWORD* read, int timeoutMs);
    // Writes every byte or fails; one caller at a time, so sentences never interleave. A
    // source that takes no commands fails with the reason kept for the message box.
    BOOL Write(const void* buffer, DWORD toWrite, DWORD* written) override;
    // Hands the bytes to the source's writer and returns at once: they go out after every
    // write handed over before them, with Write's rules. What the source takes now is written
    // at once, on the caller's thread; only a rest that would have to wait (a line or a TCP
    // peer that stopped reading) is left to a thread of the writer's own, which lives while
    // there is such a rest.
    std::shared_ptr<QueuedWrite> WriteQueued(const void* buffer, DWORD toWrite);
    // Waits until every byte written has left Fixora: the moment a command is on its way.
    virtual BOOL Drain();
    void Close() override;

    BOOL SetMask(DWORD mask);
    BOOL WaitEvent(DWORD* eventMask);
    BOOL Purge(DWORD flags);
    // A line speed for a serial device; a network source has none and takes any.
    virtual BOOL SetBaudRate(DWORD baud);
    void SetWriteTimeout(DWORD milliseconds);
    int BlockedCalls() const;

    // False for a source that only listens (UDP, gpsd, a replay): a write fails with why.
    bool TakesCommands() const { return RefusesWrites().empty(); }
    // "/dev/ttyUSB0", "tcp://bench:4001": what the port name stands for, for messages.
    const std::string& Name() const { return m_name; }

    // "cannot open COM4: (tcp://bench:4001): why" on standard error and in the box's details,
    // the name given once when the port is the name itself.
    static void ReportOpenFailure(const std::string& port, const std::string& name,
                                  const std::string& why);

    // A write that makes no progress for this long fails: the line is stuck.
    static constexpr DWORD kDefaultWriteTimeoutMs = 3000;

protected:
    ByteSource(int fd, std::string name) : m_fd(fd), m_name(std::move(name)) {}

    // One non-blocking read of the descriptor, as ::read: bytes, 0 at the end, or -1 with
    // errno (EAGAIN: nothing yet). A source that reshapes its input (datagrams, gpsd's
    // replies) returns its own bytes and may keep some back for the next call.
    virtual ssize_t ReadSome(void* buffer, size_t size);
    // Bytes kept back by ReadSome, which a wait must not sleep over.
    virtual bool HasPending() const { return false; }
    // One non-blocking write, as ::write.
    virtual ssize_t WriteSome(const void* buffer, size_t size);
    // Why the source takes no commands, or empty when it does.
    virtual std::string RefusesWrites() const { return {}; }
    // Empties what is queued in either direction (a purge's CLEAR flags).
    virtual void Flush(bool input, bool output);
    // Gives up an exclusive claim on the name at the close (lock files, TIOCEXCL).
    virtual void Release() {}

    int Fd() const { return m_fd; }
    static BOOL Fail(DWORD error);

private:
    // Event is a WaitCommEvent: a purge ends reads and writes, not the wait for an event.
    enum class Direction { Input, Output, Event };
    struct Waiter {
        int wakeFd;
        Direction direction;
        DWORD abortError; // set by the waker, under m_mutex
    };

    // Polls the descriptor for events until they come (0, revents set), the timeout runs out
    // (WAIT_TIMEOUT) or the call is woken (the error the waker chose).
    DWORD Block(short events, Direction direction, int timeoutMs, short* revents);
    bool IsClosed() const;
    // The refusal of a source that takes no commands, reported and failed; TRUE otherwise.
    BOOL CheckTakesCommands() const;
    // Writes what the source takes without waiting; *written says how much.
    BOOL WriteNow(const char* bytes, DWORD toWrite, DWORD* written);
    // The writer thread: works off the queue, then ends.
    void WorkOffQueue();
    // PURGE_TXABORT: every write still queued fails, as the one under way does.
    void AbortQueuedWrites();

    const int m_fd;
    const std::string m_name;
    mutable std::mutex m_mutex; // guards the members below
    bool m_closed = false;
    DWORD m_mask = 0;
    DWORD m_writeTimeoutMs = kDefaultWriteTimeoutMs;
    std::vector<Waiter*> m_waiters;
    // Set once the source has ended (end of stream, a reset connection): every later wait
    // and read fails as a hung-up line does, instead of finding the end readable for ever.
    std::atomic<bool> m_ended{false};
    // The last read took less than it could, so all there was: the next waits before it
    // reads, rather than find nothing first (a line's reader wakes once for each line).
    std::atomic<bool> m_drained{false};

    std::mutex m_writeMutex; // held for a whole WriteFile

    std::mutex m_queueMutex; // guards the writer's members below
    std::deque<std::shared_ptr<QueuedWrite>> m_queue;
    bool m_writerRuns = false; // a writer thread has the queue, or a write of it under way
};
