#include "SerialPort.h"

#include "DeviceOpeners.h"
#include "FailureReason.h"
#include "FileApi.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {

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
    return std::shared_ptr<SerialPort>(new SerialPort(fd, device, std::move(lock)));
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
    ioctl(Fd(), TIOCNXCL);
}

void SerialPort::Release() {
    ioctl(Fd(), TIOCNXCL);
    flock(Fd(), LOCK_UN);
    m_lock->Release();
}

void SerialPort::Flush(bool input, bool output) {
    tcflush(Fd(), input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH);
}

BOOL SerialPort::Drain() {
    if (!ByteSource::Drain())
        return FALSE;
    while (tcdrain(Fd()) != 0) {
        if (errno != EINTR)
            return Fail(ERROR_GEN_FAILURE);
    }
    return TRUE;
}

BOOL SerialPort::SetBaudRate(DWORD baud) {
    speed_t speed = SpeedFor(baud);
    if (speed == B0)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!ByteSource::SetBaudRate(baud))
        return FALSE;
    termios tio{};
    if (tcgetattr(Fd(), &tio) != 0 || cfsetispeed(&tio, speed) != 0 ||
        cfsetospeed(&tio, speed) != 0 || tcsetattr(Fd(), TCSANOW, &tio) != 0)
        return Fail(ERROR_GEN_FAILURE);
    return TRUE;
}
