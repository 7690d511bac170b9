#pragma once
// The campaign's link: Fixora's own source (a serial port, exclusive and raw 8N1, or a
// tcp:// stream) opened by a COMn: name through the port map, or by a device path or source, with
// the reads bounded in time so that the campaign keeps its own clock, and the sends drained so that
// the moment a command is on the line is known. A link that hangs up is reopened, a bounded number
// of times.
#include <atomic>
#include <memory>
#include <string>

class ByteSource;

class TtffLink {
public:
    // port: "COM4:" (any spelling the port map takes), a device path or a source.
    TtffLink(std::string port, int baud, int reopenTries = kReopenTries);
    ~TtffLink();

    // The device or source the port names; empty, with a message, when a COMn: name is not
    // mapped.
    static std::string DeviceFor(const std::string& port, std::string& error);

    bool Open(std::string& error);
    // Waits up to seconds for the port's device to exist (a receiver started a moment ago may
    // not have made its link yet); false only when stop was set meanwhile.
    bool AwaitDevice(double seconds, const std::atomic<int>& stop) const;
    // Tries again once a second, up to reopenTries times, until stop is set.
    bool Reopen(const std::atomic<int>& stop, std::string& error);
    bool IsOpen() const { return m_port != nullptr; }
    void Close();

    // Writes the bytes and waits until they have left; false when the line is gone.
    bool Send(const std::string& bytes);
    // Up to size bytes that arrive within timeoutMs (0 bytes when none did); -1 when the
    // line hung up.
    long Read(char* buffer, size_t size, int timeoutMs);

    const std::string& Port() const { return m_portName; }
    const std::string& Device() const { return m_device; }

    static constexpr int kReopenTries = 30;

private:
    std::string m_portName;
    std::string m_device;
    int m_baud;
    int m_reopenTries;
    std::shared_ptr<ByteSource> m_port;
};
