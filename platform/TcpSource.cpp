/*
 * Connects to a TCP server within a bounded time and serves the socket as a byte source. Open
 * calls Connect, which resolves the host and tries its addresses through ConnectTo until one
 * answers; the socket stays non-blocking from then on. Failures travel up as errno from ConnectTo,
 * as text from Connect, and as a report with the last error set from Open.
 */
#include "TcpSource.h"

#include "FileApi.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// One attempt at one address; the socket, or -1 with errno set.
int ConnectTo(const addrinfo& address, int timeoutMs) {
    // Non-blocking from the start, so connect returns at once with EINPROGRESS and the poll below
    // sets how long to wait.
    int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                      address.ai_protocol);
    if (fd < 0)
        return -1;
    if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            // close may overwrite errno, which the caller reads for its message.
            const int error = errno;
            ::close(fd);
            errno = error;
            return -1;
        }
        pollfd pfd{fd, POLLOUT, 0};
        int ready;
        // A signal restarts the wait with the full timeout.
        do
            ready = ::poll(&pfd, 1, timeoutMs);
        while (ready < 0 && errno == EINTR);
        int error = ready == 0 ? ETIMEDOUT : 0;
        socklen_t length = sizeof error;
        // A refused connection also wakes the poll, so being ready does not mean connected:
        // SO_ERROR holds the outcome, 0 for success.
        if (ready > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        if (error != 0) {
            ::close(fd);
            errno = error;
            return -1;
        }
    }
    // A command is a few dozen bytes: it goes out at once, not when more would fill a packet.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

} // namespace

int TcpSource::Connect(const std::string& host, const std::string& service, std::string& why) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // getaddrinfo returns codes of its own, not errno values, hence gai_strerror.
    if (int error = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); error != 0) {
        why = "cannot find " + host + ": " + ::gai_strerror(error);
        return -1;
    }
    int fd = -1;
    int error = 0;
    // Each address gets the full timeout, so a host with two silent ones takes twice as long to
    // fail. The message gives the error of the last one tried.
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ConnectTo(*a, kConnectTimeoutMs);
        if (fd < 0)
            error = errno;
    }
    ::freeaddrinfo(found);
    if (fd < 0)
        why = "nothing answers at " + host + ":" + service + " (" + std::strerror(error) + ")";
    return fd;
}

std::shared_ptr<TcpSource> TcpSource::Open(const std::string& port, const std::string& name,
                                           const std::string& host, const std::string& service) {
    std::string why;
    const int fd = Connect(host, service, why);
    if (fd < 0) {
        ReportOpenFailure(port, name, why);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return std::shared_ptr<TcpSource>(new TcpSource(fd, name));
}

// May take fewer bytes than size, or fail with EAGAIN when the send buffer is full.
ssize_t TcpSource::WriteSome(const void* buffer, size_t size) {
    // A peer that went away is a failed write, not a signal that ends the program.
    return ::send(Fd(), buffer, size, MSG_NOSIGNAL | MSG_DONTWAIT);
}

BOOL TcpSource::Drain() {
    if (!ByteSource::Drain())
        return FALSE;
    // SIOCOUTQ counts bytes the peer has not yet acknowledged. A silent peer would hold the loop
    // for good, so it ends after a second, still with TRUE: success here does not prove delivery.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    int queued = 0;
    while (::ioctl(Fd(), SIOCOUTQ, &queued) == 0 && queued > 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return TRUE;
}
