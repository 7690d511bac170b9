/*
 * Binds a non-blocking UDP socket and turns its datagrams into a stream of line-terminated text.
 * Open tries the resolved addresses in turn and hands the bound socket to the new object. ReadSome
 * takes one datagram into m_pending and serves reads from there until it is used up; HasPending
 * and Flush reach the same buffer under m_mutex.
 */
#include "UdpSource.h"

#include "FileApi.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

std::shared_ptr<UdpSource> UdpSource::Open(const std::string& port, const std::string& name,
                                           const std::string& host, const std::string& service) {
    addrinfo hints{};
    // An empty host asks for IPv6 so that one dual-stack socket can take both families; a named
    // host may resolve to either.
    hints.ai_family = host.empty() ? AF_INET6 : AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    int error =
        ::getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found);
    if (error != 0 && host.empty()) {
        // No IPv6 here: every IPv4 address, then.
        hints.ai_family = AF_INET;
        error = ::getaddrinfo(nullptr, service.c_str(), &hints, &found);
    }
    if (error != 0) {
        ReportOpenFailure(port, name, "cannot find " + host + ": " + ::gai_strerror(error));
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    int fd = -1;
    int bindError = 0;
    // Stops at the first address that binds; each failure leaves fd at -1, which keeps the loop
    // going, and bindError holds the last failure.
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            bindError = errno;
            continue;
        }
        if (a->ai_family == AF_INET6 && host.empty()) {
            // Every address means IPv4 senders too.
            int off = 0;
            ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
        }
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0) {
            bindError = errno;
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0) {
        std::string why = std::strerror(bindError);
        if (bindError == EADDRINUSE)
            why = "UDP port " + service + " is in use by another program (" + why + ")";
        ReportOpenFailure(port, name, why);
        SetLastError(bindError == EADDRINUSE ? ERROR_SHARING_VIOLATION : ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return std::shared_ptr<UdpSource>(new UdpSource(fd, name));
}

ssize_t UdpSource::ReadSome(void* buffer, size_t size) {
    std::lock_guard lock(m_mutex);
    if (m_pending.empty()) {
        for (;;) {
            // Does not block, so a purge waiting for m_mutex is not held up by a quiet port.
            const ssize_t n = ::recv(Fd(), m_datagram.data(), kMaxDatagram, MSG_DONTWAIT);
            if (n < 0)
                return -1; // errno as recv left it: EAGAIN when none is waiting
            // An empty datagram carries nothing; it is no end of the source.
            if (n == 0)
                continue;
            m_pending.assign(m_datagram.data(), static_cast<size_t>(n));
            break;
        }
        if (m_pending.back() != '\r' && m_pending.back() != '\n')
            m_pending += "\r\n";
    }
    // A 100-byte remainder read with a 64-byte buffer gives 64 bytes now and leaves 36 for the
    // next call.
    const size_t n = std::min(size, m_pending.size());
    std::memcpy(buffer, m_pending.data(), n);
    m_pending.erase(0, n);
    return static_cast<ssize_t>(n);
}

bool UdpSource::HasPending() const {
    std::lock_guard lock(m_mutex);
    return !m_pending.empty();
}

std::string UdpSource::RefusesWrites() const {
    return "a UDP source only listens, so commands cannot reach the receiver; connect to it by "
           "a serial device or tcp:// to send them";
}

void UdpSource::Flush(bool input, bool output) {
    ByteSource::Flush(input, output);
    std::lock_guard lock(m_mutex);
    // The unread rest of a datagram has already left the socket, so it has to be dropped here.
    if (input)
        m_pending.clear();
}
