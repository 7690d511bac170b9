#pragma once
// A receiver behind a TCP stream: a serial server (ser2net, a serial-to-Ethernet box) or an
// app that serves NMEA. Commands go to the socket. The connection is not exclusive: the
// server decides who may connect.
#include "ByteSource.h"

#include <memory>
#include <string>

class TcpSource : public ByteSource {
public:
    // Connects to host:service within kConnectTimeoutMs; null, with the reason reported and the
    // last error set, when nothing answers there.
    static std::shared_ptr<TcpSource> Open(const std::string& port, const std::string& name,
                                           const std::string& host, const std::string& service);
    // A connected, non-blocking socket, or -1 with why set.
    static int Connect(const std::string& host, const std::string& service, std::string& why);

    // Until the peer has taken every byte sent (or a second has passed): the moment a command
    // reached the other end, as a drained serial line marks it.
    BOOL Drain() override;

    static constexpr int kConnectTimeoutMs = 5000;

protected:
    TcpSource(int fd, std::string name) : ByteSource(fd, std::move(name)) {}
    ssize_t WriteSome(const void* buffer, size_t size) override;
};
