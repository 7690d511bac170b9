#pragma once
// A pseudo-terminal whose slave stands in for a receiver's serial device: the test plays the
// receiver on the master side.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

class SerialPseudoTerminal {
public:
    // Guards a test against hanging when bytes never come; not a measure of speed.
    static constexpr int kPatienceMs = 10000;

    SerialPseudoTerminal() {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128] = {};
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0 ||
            ptsname_r(m_master, name, sizeof name) != 0)
            ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
        m_slave = name;
    }
    ~SerialPseudoTerminal() { CloseMaster(); }
    SerialPseudoTerminal(const SerialPseudoTerminal&) = delete;
    SerialPseudoTerminal& operator=(const SerialPseudoTerminal&) = delete;

    const std::string& SlavePath() const { return m_slave; }
    int MasterFd() const { return m_master; }

    void Send(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = write(m_master, bytes.data() + done, bytes.size() - done);
            ASSERT_GT(n, 0) << std::strerror(errno);
            done += static_cast<size_t>(n);
        }
    }

    // Exactly count bytes from the device side, or what came before patience ran out.
    std::string Receive(size_t count) {
        std::string out;
        while (out.size() < count) {
            pollfd fd{m_master, POLLIN, 0};
            if (poll(&fd, 1, kPatienceMs) <= 0)
                break;
            char buffer[4096];
            ssize_t n = read(m_master, buffer, std::min(sizeof buffer, count - out.size()));
            if (n <= 0)
                break;
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }

    // Whatever the device side has written and not yet been received, without waiting.
    std::string Pending() {
        std::string out;
        for (;;) {
            pollfd fd{m_master, POLLIN, 0};
            if (poll(&fd, 1, 0) <= 0 || !(fd.revents & POLLIN))
                return out;
            char buffer[4096];
            ssize_t n = read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                return out;
            out.append(buffer, static_cast<size_t>(n));
        }
    }

    // The line settings of the device side (a master reports its slave's).
    termios Settings() const {
        termios tio{};
        EXPECT_EQ(tcgetattr(m_master, &tio), 0);
        return tio;
    }
    void SetSpeed(speed_t speed) {
        termios tio = Settings();
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
        EXPECT_EQ(tcsetattr(m_master, TCSANOW, &tio), 0);
    }

    // The receiver goes away, as an unplugged adapter does.
    void CloseMaster() {
        if (m_master >= 0)
            close(m_master);
        m_master = -1;
    }

private:
    int m_master = -1;
    std::string m_slave;
};
