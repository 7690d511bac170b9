#include "support/PtyPeer.h"

#include "platform/FixoraConfig.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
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

void PtyPeer::Close() {
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}
