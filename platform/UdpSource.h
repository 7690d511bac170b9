#pragma once
// A receiver that sends its NMEA as UDP datagrams to a local port, each datagram one or more
// lines: a phone app, a network receiver, a multiplexer. A datagram ends a line: one that does
// not end with a carriage return or line feed gets a CR LF, so that it is never glued to the
// next. Commands are refused: there is no one to send them to.
#include "ByteSource.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class UdpSource : public ByteSource {
public:
    // Binds host:service (host empty: every local address); null, with the reason reported,
    // when the port cannot be had.
    static std::shared_ptr<UdpSource> Open(const std::string& port, const std::string& name,
                                           const std::string& host, const std::string& service);

    static constexpr size_t kMaxDatagram = 65536;

private:
    UdpSource(int fd, std::string name)
        : ByteSource(fd, std::move(name)), m_datagram(kMaxDatagram) {}
    ssize_t ReadSome(void* buffer, size_t size) override;
    bool HasPending() const override;
    std::string RefusesWrites() const override;
    void Flush(bool input, bool output) override;

    mutable std::mutex m_mutex; // a purge empties m_pending while the reader reads
    std::string m_pending;      // the rest of a datagram larger than a read
    std::vector<char> m_datagram;
};
