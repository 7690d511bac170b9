#pragma once
// A receiver that gpsd already owns: gpsd is asked for the NMEA of one device (or of every
// device when none is named), and its own JSON replies are kept out of what the pages read.
// gpsd gives its clients no way to send bytes to a device (its control socket is for root and
// edits only its list of devices), so commands are refused with the reason, and a restart
// needs the device itself or a serial server in front of it.
#include "TcpSource.h"

#include <memory>
#include <mutex>
#include <string>

class GpsdSource : public TcpSource {
public:
    static std::shared_ptr<GpsdSource> Open(const std::string& port, const std::string& name,
                                            const std::string& host, const std::string& service,
                                            const std::string& device);
    // The watch request sent at the connection.
    static std::string WatchRequest(const std::string& device);

    // A JSON reply longer than this without its line end is no reply of gpsd's.
    static constexpr size_t kMaxReply = 1 << 16;

private:
    GpsdSource(int fd, std::string name, std::string device)
        : TcpSource(fd, std::move(name)), m_device(std::move(device)) {}
    ssize_t ReadSome(void* buffer, size_t size) override;
    bool HasPending() const override;
    std::string RefusesWrites() const override;
    void Flush(bool input, bool output) override;
    // Handles one of gpsd's JSON lines: an error is reported, and the watched device going
    // away ends the source, as an unplugged adapter ends a serial port.
    void OnReply(const std::string& line);

    const std::string m_device;
    mutable std::mutex m_mutex; // a purge empties the buffers while the reader reads
    std::string m_partial;      // a line still arriving
    std::string m_ready;        // NMEA bytes not yet read
    bool m_deviceGone = false;
};
