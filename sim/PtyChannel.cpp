#include "PtyChannel.h"

#include "OutputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

PtyChannel::~PtyChannel() {
    if (m_watch >= 0) {
        ::close(m_watch);
    }
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool PtyChannel::Open(std::string& error) {
    auto fail = [&](const char* what) {
        error = std::string(what) + ": " + std::strerror(errno);
        return false;
    };
    m_fd = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_fd < 0) {
        return fail("cannot open a pseudo-terminal");
    }
    if (::fcntl(m_fd, F_SETFD, FD_CLOEXEC) != 0 ||
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK) != 0) {
        return fail("cannot set up the pseudo-terminal");
    }
    if (::grantpt(m_fd) != 0 || ::unlockpt(m_fd) != 0) {
        return fail("cannot unlock the pseudo-terminal");
    }
    char name[128];
    if (::ptsname_r(m_fd, name, sizeof name) != 0) {
        return fail("cannot name the pseudo-terminal");
    }
    m_slavePath = name;

    // The line settings belong to the slave side and stay while we hold the master,
    // across the listener's opens and closes. Opening and closing the slave once here
    // also makes the master report a hang-up from now on whenever nobody holds the
    // slave, which is how we tell that nobody listens (before the first open the
    // kernel would not say so, and would keep our output for the first listener).
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        return fail("cannot open the pseudo-terminal's slave side");
    }
    termios tio{};
    if (::tcgetattr(slave, &tio) != 0) {
        ::close(slave);
        return fail("cannot read the terminal settings");
    }
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, B57600);
    ::cfsetospeed(&tio, B57600);
    if (::tcsetattr(slave, TCSANOW, &tio) != 0) {
        ::close(slave);
        return fail("cannot set the terminal to raw mode");
    }
    ::close(slave);

    // Opens and closes of the slave, counted from here on: the hang-up alone misses a
    // listener that leaves and another that comes before we look.
    m_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_watch >= 0 &&
        ::inotify_add_watch(m_watch, name, IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
        ::close(m_watch);
        m_watch = -1;
    }
    if (m_watch < 0) {
        std::fprintf(stderr,
                     "fixora-receiver: cannot watch %s (%s): a listener that closes the port "
                     "and opens it again at once may get the rest of a line\n",
                     name, std::strerror(errno));
    }
    return true;
}

void PtyChannel::ReadWatch() {
    if (m_watch < 0) {
        return;
    }
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_watch, buffer, sizeof buffer);
        if (n <= 0) {
            return;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_OPEN) {
                ++m_holders;
            } else if (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) {
                if (m_holders > 0 && --m_holders == 0) {
                    m_everyoneLeft = true;
                }
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

bool PtyChannel::RefreshListener() {
    ReadWatch();
    pollfd p{m_fd, 0, 0};
    m_listener = ::poll(&p, 1, 0) >= 0 && (p.revents & POLLHUP) == 0;
    // The kernel joins two like events in a row, so the count may drift; a hang-up says
    // for certain that nobody holds the slave. (Set from a poll that says someone does,
    // the count would take that one twice once its open, still queued, is read.)
    if (!m_listener) {
        m_holders = 0;
    }
    return m_listener;
}

bool PtyChannel::TakeListenerChanged() {
    const bool changed = m_everyoneLeft && m_listener;
    m_everyoneLeft = false;
    return changed;
}

bool PtyChannel::Offer(std::string_view bytes) {
    if (!m_listener || !HasRoomFor(bytes.size())) {
        m_stats.bytesDropped += bytes.size();
        return false;
    }
    m_backlog += bytes;
    Flush();
    return true;
}

void PtyChannel::OfferFirst(std::string_view lines) {
    if (!m_listener) {
        m_stats.bytesDropped += lines.size();
        return;
    }
    // The line being written, if any, is finished first.
    std::size_t at = 0;
    if (!m_written.empty() && m_written.back() != '\n') {
        const std::size_t end = m_backlog.find('\n');
        at = end == std::string::npos ? m_backlog.size() : end + 1;
    }
    m_backlog.insert(at, lines);
    Flush();
}

void PtyChannel::Flush() {
    while (!m_backlog.empty()) {
        const ssize_t n = ::write(m_fd, m_backlog.data(), m_backlog.size());
        if (n > 0) {
            const auto sent = static_cast<std::size_t>(n);
            const std::string_view written = std::string_view(m_backlog).substr(0, sent);
            if (m_copy != nullptr) {
                m_copy->Write(written);
            }
            Remember(written);
            m_stats.bytesSent += sent;
            m_backlog.erase(0, sent);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EIO) {
            // The listener closed between our look and the write; the backlog waits for
            // TakeBackUnread().
            m_listener = false;
        }
        return; // EAGAIN: the terminal is full until the listener reads
    }
}

void PtyChannel::Remember(std::string_view written) {
    m_written += written;
    if (m_written.size() <= 2 * kRememberedOutput) {
        return;
    }
    // Forget whole lines only, so what is kept starts a line. A single line longer than
    // all that is kept whole (a replayed capture is in memory anyway).
    const std::size_t lineEnd = m_written.rfind('\n', m_written.size() - kRememberedOutput - 1);
    if (lineEnd != std::string::npos) {
        m_written.erase(0, lineEnd + 1);
    }
}

std::string PtyChannel::ReadUnread() {
    // Opening the slave ourselves, for a moment, is the one way to see what is still
    // in the terminal: the master has no call for it. A non-blocking read says EAGAIN
    // only once the kernel has moved everything it holds into the line discipline.
    std::string unread;
    const int slave = ::open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0) {
        // A listener holds the terminal for itself (Fixora marks it exclusive, which
        // only root passes by): what it has not read cannot be looked at and counts as
        // read, as it would once Fixora's close purged it. Nothing to say about that.
        if (errno != EBUSY) {
            std::fprintf(stderr,
                         "fixora-receiver: cannot take back what the listener left unread on "
                         "%s: %s\n",
                         m_slavePath.c_str(), std::strerror(errno));
        }
        return unread;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(slave, buffer, sizeof buffer);
        if (n > 0) {
            unread.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    ::close(slave);
    // Our own open and close are not a listener's. (One of a listener's that falls in
    // this moment goes with them; the hang-up still tells whether anyone is there.)
    if (m_watch >= 0) {
        ReadWatch();
        m_everyoneLeft = false;
    }
    return unread;
}

std::string PtyChannel::TakeBackUnread() {
    const std::size_t unread = std::min(ReadUnread().size(), m_written.size());
    const std::size_t read = m_written.size() - unread;
    const std::size_t lastEnd = read == 0 ? std::string::npos : m_written.rfind('\n', read - 1);
    const std::size_t keepFrom = lastEnd == std::string::npos ? 0 : lastEnd + 1;
    const std::size_t back = m_written.size() - keepFrom;
    if (m_copy != nullptr) {
        m_copy->CutBack(back);
    }
    m_stats.bytesSent -= back;
    m_stats.bytesTakenBack += back;

    std::string rest = m_written.substr(keepFrom);
    rest += m_backlog;
    m_written.clear();
    m_backlog.clear();
    return rest;
}

std::string PtyChannel::Read() {
    std::string input;
    if (!m_listener) {
        return input; // the master reads EIO while nobody holds the slave
    }
    char buffer[1024];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            input.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return input; // EAGAIN, or EIO when the listener just left
    }
}
