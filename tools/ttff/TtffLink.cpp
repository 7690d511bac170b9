#include "tools/ttff/TtffLink.h"

#include "platform/ByteSource.h"
#include "platform/FixoraConfig.h"
#include "platform/SourceName.h"

#include <chrono>
#include <thread>
#include <unistd.h>

TtffLink::TtffLink(std::string port, int baud, int reopenTries)
    : m_portName(std::move(port)), m_baud(baud), m_reopenTries(reopenTries) {}

TtffLink::~TtffLink() {
    Close();
}

std::string TtffLink::DeviceFor(const std::string& port, std::string& error) {
    if (port.find('/') != std::string::npos || SourceName::HasScheme(port))
        return port;
    if (FixoraConfig::PortKey(port).empty()) {
        error = "no such port " + port +
                " (give COM0: to COM14:, a device path, tcp://HOST:PORT or gpsd://...)";
        return {};
    }
    std::string device = FixoraConfig::Instance().PortDevice(port);
    if (device.empty())
        error = port + " is not mapped to a device: set FIXORA_PORT_" +
                FixoraConfig::PortKey(port).substr(0, FixoraConfig::PortKey(port).size() - 1) +
                " or [ports] in " + FixoraConfig::Instance().FilePath();
    return device;
}

bool TtffLink::Open(std::string& error) {
    Close();
    m_device = DeviceFor(m_portName, error);
    if (m_device.empty())
        return false;
    m_port = SourceName::Open(m_portName, m_device);
    if (!m_port) {
        error = "cannot open " + m_portName;
        if (::access(m_device.c_str(), F_OK) != 0)
            error += ": it is not there";
        return false;
    }
    // A campaign is restarts: a source that only listens could time none of them.
    if (!m_port->TakesCommands()) {
        error = m_device + " takes no commands, so no start can be sent: give a device or "
                           "tcp://HOST:PORT";
        Close();
        return false;
    }
    if (!m_port->SetBaudRate(static_cast<DWORD>(m_baud))) {
        // A pseudo-terminal takes any speed; a real adapter that refuses one is no use.
        error = "cannot set " + std::to_string(m_baud) + " baud on " + m_device;
        Close();
        return false;
    }
    return true;
}

bool TtffLink::AwaitDevice(double seconds, const std::atomic<int>& stop) const {
    // Looked for often enough that a campaign started with its receiver loses no time to it.
    constexpr auto kLook = std::chrono::milliseconds(20);
    std::string error;
    const std::string device = DeviceFor(m_portName, error);
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    while (!device.empty() && ::access(device.c_str(), F_OK) != 0 &&
           std::chrono::steady_clock::now() < deadline) {
        if (stop.load() != 0)
            return false;
        std::this_thread::sleep_for(kLook);
    }
    return stop.load() == 0;
}

bool TtffLink::Reopen(const std::atomic<int>& stop, std::string& error) {
    Close();
    // A server that dropped its clients is most often going down or restarting, and may still
    // take a connection in that moment only to drop it: it gets a second before the first try.
    const bool network =
        SourceName::HasScheme(m_portName) || SourceName::HasScheme(DeviceFor(m_portName, error));
    for (int attempt = 0; attempt < m_reopenTries && stop.load() == 0; ++attempt) {
        if (attempt > 0 || network)
            std::this_thread::sleep_for(std::chrono::seconds(1));
        // A device that is not there (yet) is not worth a message a second.
        const std::string device = DeviceFor(m_portName, error);
        if (device.empty() ||
            (!SourceName::HasScheme(device) && ::access(device.c_str(), F_OK) != 0))
            continue;
        if (Open(error))
            return true;
    }
    error = "lost " + m_portName + " and could not open it again within " +
            std::to_string(m_reopenTries) + " s";
    return false;
}

void TtffLink::Close() {
    if (m_port) {
        m_port->Close();
        m_port.reset();
    }
}

bool TtffLink::Send(const std::string& bytes) {
    if (!m_port)
        return false;
    DWORD written = 0;
    return m_port->Write(bytes.data(), static_cast<DWORD>(bytes.size()), &written) &&
           m_port->Drain();
}

long TtffLink::Read(char* buffer, size_t size, int timeoutMs) {
    if (!m_port)
        return -1;
    DWORD read = 0;
    if (!m_port->ReadWithin(buffer, static_cast<DWORD>(size), &read, timeoutMs))
        return -1;
    return static_cast<long>(read);
}
