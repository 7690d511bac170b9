#pragma once
// An open serial device: exclusive (a lock file, flock and TIOCEXCL), raw 8N1, the speed
// chosen on the Settings page.
#include "ByteSource.h"
#include "PortLock.h"

#include <memory>
#include <string>

class SerialPort : public ByteSource {
public:
    // Opens device for port (the port name only labels the message on stderr). Null with the
    // last error set when the device is missing, not a terminal, or open elsewhere: another
    // program's lock file or flock refuses it (root as well), and the message names the
    // holder.
    static std::shared_ptr<SerialPort> Open(const std::string& port, const std::string& device);
    ~SerialPort() override;
    // Whether path is a terminal device (a serial adapter, a pseudo-terminal), told from its
    // device number alone: opening a line to find out could already disturb it.
    static bool IsSerialDevice(const std::string& path);

    // Waits until every byte written has left (tcdrain): the moment a command is on the line.
    BOOL Drain() override;
    BOOL SetBaudRate(DWORD baud) override;

private:
    SerialPort(int fd, const std::string& device, std::unique_ptr<PortLock> lock)
        : ByteSource(fd, device), m_lock(std::move(lock)) {}
    void Flush(bool input, bool output) override;
    void Release() override;

    const std::unique_ptr<PortLock> m_lock; // the lock file, removed at the close
};
