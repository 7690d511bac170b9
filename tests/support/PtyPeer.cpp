#include "support/PtyPeer.h"

#include "platform/FixoraConfig.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <system_error>
#include <termios.h>
#include <unistd.h>

PtyPeer::PtyPeer() {
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    m_slave = ptsname(m_master);
    termios t{};
    tcgetattr(m_master, &t);
    cfmakeraw(&t);
    tcsetattr(m_master, TCSANOW, &t);
}

PtyPeer::~PtyPeer() {
    Close();
}

void PtyPeer::MapAs(const std::string& portName) const {
    FixoraConfig::Instance().SetPortDevice(portName, m_slave);
}

void PtyPeer::Write(const std::string& bytes) {
    size_t off = 0;
    while (off < bytes.size() && m_master >= 0) {
        ssize_t n = ::write(m_master, bytes.data() + off, bytes.size() - off);
        if (n > 0) {
            off += static_cast<size_t>(n);
        } else {
            pollfd p{m_master, POLLOUT, 0};
            poll(&p, 1, 100);
        }
    }
}

std::string PtyPeer::Read(int timeoutMs, const std::string& until) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string got;
    while (m_master >= 0) {
        if (!until.empty() && got.find(until) != std::string::npos)
            break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{m_master, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buf[4096];
        ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0)
            got.append(buf, static_cast<size_t>(n));
        else if (p.revents & (POLLHUP | POLLERR)) // nobody has the slave open yet
            usleep(1000);
    }
    return got;
}

size_t PtyPeer::StopTakingInput() {
    size_t queued = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(e.path(), linkError).string() != m_slave)
            continue;
        const int fd = std::atoi(e.path().filename().c_str());
        // Fixora's descriptor does not block: a full queue answers EAGAIN. The terminal takes
        // a small write where it refuses a large one, and moves bytes on to the reading side a
        // little later, making room again: the chunks shrink to one byte, and the queue counts
        // as full once even that has been refused for a while.
        const std::string junk(4096, 'x');
        size_t chunk = junk.size();
        for (int refused = 0; refused < 10;) {
            ssize_t n = ::write(fd, junk.data(), chunk);
            if (n > 0) {
                queued += static_cast<size_t>(n);
                refused = 0;
            } else if (chunk > 1) {
                chunk /= 2;
            } else {
                ++refused;
                usleep(10000);
            }
        }
        break;
    }
    return queued;
}

void PtyPeer::Close() {
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}
