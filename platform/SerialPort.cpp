#include "SerialPort.h"

#include "CommApi.h"
#include "DeviceOpeners.h"
#include "FailureReason.h"
#include "FileApi.h"
#include "QueuedWrite.h"
#include "ThreadApi.h"
#include "WakeEvent.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr short kHangUp = POLLHUP | POLLERR | POLLNVAL;

void ReportOpenFailure(const std::string& port, const std::string& device, const char* why) {
    // A port given by its device path is named once.
    FailureReason::Report("cannot open " + (port == device ? port : port + " (" + device + ")") +
                          ": " + why);
}

// Who else has the device open, for a refusal that would otherwise say only "busy".
std::string InUse(const std::string& device) {
    const auto openers = DeviceOpeners::Of(device);
    return openers.empty() ? "in use by another program"
                           : "in use by " + DeviceOpeners::Describe(openers);
}

// Serial devices belong to the dialout group on Debian; a user outside it is refused.
void ReportOpenError(const std::string& port, const std::string& device, int error) {
    std::string why = std::strerror(error);
    // A terminal another program marked exclusive (TIOCEXCL) refuses every user but root.
    if (error == EBUSY)
        why = InUse(device) + " (" + why + ")";
    if (error == EACCES)
        why += "; to use serial devices, join the dialout group: sudo usermod -aG dialout "
               "$USER, then log in again";
    ReportOpenFailure(port, device, why.c_str());
}

speed_t SpeedFor(DWORD baud) {
    switch (baud) {
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B0;
    }
}

} // namespace

std::shared_ptr<SerialPort> SerialPort::Open(const std::string& port, const std::string& device) {
    // The lock file comes before the open: opening a line can already disturb the program
    // that has it (a modem line's DTR, a board that resets on it).
    auto lock = std::make_unique<PortLock>();
    std::string held;
    if (!lock->Acquire(device, held)) {
        ReportOpenFailure(port, device, held.c_str());
        SetLastError(ERROR_SHARING_VIOLATION);
        return nullptr;
    }
    // Non-blocking, so that the open itself never waits for carrier on a modem line.
    int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        int error = errno;
        ReportOpenError(port, device, error);
        SetLastError(OpenError(error));
        return nullptr;
    }
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        close(fd);
        ReportOpenFailure(port, device, "not a serial device");
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // root is exempt from TIOCEXCL, so the locks are what keep a second Fixora off the line;
    // the flock also holds where no lock file could be written.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        close(fd);
        ReportOpenFailure(port, device, InUse(device).c_str());
        SetLastError(ERROR_SHARING_VIOLATION);
        return nullptr;
    }
    ioctl(fd, TIOCEXCL);

    // Raw 8N1 without flow control; the speed stays as the driver has it until one is chosen.
    // VMIN 1 makes an empty non-blocking read say EAGAIN, so that a read of 0 bytes can only
    // mean the line hung up.
    cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        int error = errno;
        ioctl(fd, TIOCNXCL);
        close(fd);
        ReportOpenFailure(port, device, std::strerror(error));
        SetLastError(ERROR_GEN_FAILURE);
        return nullptr;
    }
    return std::shared_ptr<SerialPort>(new SerialPort(fd, std::move(lock)));
}

bool SerialPort::IsSerialDevice(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    // Pseudo-terminal slaves have majors 136 to 143 and no entry in /sys; every other
    // terminal's entry belongs to the tty class.
    const unsigned major = ::major(st.st_rdev), minor = ::minor(st.st_rdev);
    if (major >= 136 && major <= 143)
        return true;
    char target[256];
    const std::string subsystem =
        "/sys/dev/char/" + std::to_string(major) + ":" + std::to_string(minor) + "/subsystem";
    const ssize_t n = ::readlink(subsystem.c_str(), target, sizeof target - 1);
    if (n <= 0)
        return false;
    const std::string link(target, static_cast<size_t>(n));
    return link.size() >= 4 && link.compare(link.size() - 4, 4, "/tty") == 0;
}

SerialPort::~SerialPort() {
    // The exclusive mark stays on a terminal whose other end is still open (a
    // pseudo-terminal's master): clear it, or the next open by a non-root user fails.
    ioctl(m_fd, TIOCNXCL);
    close(m_fd);
}

BOOL SerialPort::Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

bool SerialPort::IsClosed() const {
    std::lock_guard lock(m_mutex);
    return m_closed;
}

void SerialPort::Close() {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    for (Waiter* waiter : m_waiters) {
        if (waiter->abortError == 0) {
            waiter->abortError = ERROR_INVALID_HANDLE;
            WakeEvent::Signal(waiter->wakeFd);
        }
    }
    ioctl(m_fd, TIOCNXCL);
    flock(m_fd, LOCK_UN);
    m_lock->Release();
}

DWORD SerialPort::Block(short events, Direction direction, int timeoutMs, short* revents) {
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
        int wait = timeoutMs;
        if (timeoutMs >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            wait = static_cast<int>(std::max<long long>(0, left.count()));
        }
        ready = poll(fds, 2, wait);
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

BOOL SerialPort::Read(void* buffer, DWORD toRead, DWORD* read) {
    return ReadWithin(buffer, toRead, read, -1);
}

BOOL SerialPort::ReadWithin(void* buffer, DWORD toRead, DWORD* read, int timeoutMs) {
    if (read)
        *read = 0;
    if (IsClosed())
        return Fail(ERROR_INVALID_HANDLE);
    if (toRead == 0)
        return TRUE;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        ssize_t n = ::read(m_fd, buffer, toRead);
        if (n > 0) {
            if (read)
                *read = static_cast<DWORD>(n);
            return TRUE;
        }
        // End of file on a terminal is a hang-up; reporting it as 0 bytes read would send the
        // reader round its loop for ever.
        if (n == 0)
            return Fail(ERROR_GEN_FAILURE);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return Fail(ERROR_GEN_FAILURE);
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            wait = static_cast<int>(std::max<long long>(0, left.count()));
        }
        short revents = 0;
        const DWORD error = Block(POLLIN, Direction::Input, wait, &revents);
        if (error == WAIT_TIMEOUT)
            return TRUE;
        if (error)
            return Fail(error);
        if (!(revents & POLLIN) && (revents & kHangUp))
            return Fail(ERROR_GEN_FAILURE);
    }
}

BOOL SerialPort::Drain() {
    if (IsClosed())
        return Fail(ERROR_INVALID_HANDLE);
    while (tcdrain(m_fd) != 0) {
        if (errno != EINTR)
            return Fail(ERROR_GEN_FAILURE);
    }
    return TRUE;
}

BOOL SerialPort::Write(const void* buffer, DWORD toWrite, DWORD* written) {
    std::lock_guard writeLock(m_writeMutex);
    DWORD timeoutMs;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return Fail(ERROR_INVALID_HANDLE);
        timeoutMs = m_writeTimeoutMs;
    }
    const auto* bytes = static_cast<const char*>(buffer);
    DWORD done = 0;
    auto fail = [&](DWORD error) {
        if (written)
            *written = done;
        return Fail(error);
    };
    while (done < toWrite) {
        ssize_t n = ::write(m_fd, bytes + done, toWrite - done);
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

BOOL SerialPort::WriteNow(const char* bytes, DWORD toWrite, DWORD* written) {
    *written = 0;
    if (IsClosed())
        return Fail(ERROR_INVALID_HANDLE);
    while (*written < toWrite) {
        const ssize_t n = ::write(m_fd, bytes + *written, toWrite - *written);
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

std::shared_ptr<QueuedWrite> SerialPort::WriteQueued(const void* buffer, DWORD toWrite) {
    auto write = std::make_shared<QueuedWrite>(buffer, toWrite);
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
        // The thread holds the port, so the port outlives a close that comes meanwhile; the
        // close wakes the thread's write, and the thread ends with the queue.
        try {
            std::thread(&SerialPort::WorkOffQueue, shared_from_this()).detach();
        } catch (const std::system_error&) {
            write->Finish(FALSE, ERROR_GEN_FAILURE);
            return write;
        }
        m_writerRuns = true;
    }
    m_queue.push_back(write);
    return write;
}

void SerialPort::WorkOffQueue() {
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

void SerialPort::AbortQueuedWrites() {
    std::deque<std::shared_ptr<QueuedWrite>> aborted;
    {
        std::lock_guard queue(m_queueMutex);
        aborted.swap(m_queue);
    }
    for (const auto& write : aborted)
        write->Finish(FALSE, ERROR_OPERATION_ABORTED);
}

BOOL SerialPort::SetMask(DWORD mask) {
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return Fail(ERROR_INVALID_HANDLE);
    m_mask = mask;
    return TRUE;
}

BOOL SerialPort::WaitEvent(DWORD* eventMask) {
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

BOOL SerialPort::Purge(DWORD flags) {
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
        tcflush(m_fd, input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH);
    return TRUE;
}

BOOL SerialPort::SetBaudRate(DWORD baud) {
    speed_t speed = SpeedFor(baud);
    if (speed == B0)
        return Fail(ERROR_INVALID_PARAMETER);
    if (IsClosed())
        return Fail(ERROR_INVALID_HANDLE);
    termios tio{};
    if (tcgetattr(m_fd, &tio) != 0 || cfsetispeed(&tio, speed) != 0 ||
        cfsetospeed(&tio, speed) != 0 || tcsetattr(m_fd, TCSANOW, &tio) != 0)
        return Fail(ERROR_GEN_FAILURE);
    return TRUE;
}

void SerialPort::SetWriteTimeout(DWORD milliseconds) {
    std::lock_guard lock(m_mutex);
    m_writeTimeoutMs = std::min<DWORD>(milliseconds, 0x7FFFFFFF);
}

int SerialPort::BlockedCalls() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_waiters.size());
}
