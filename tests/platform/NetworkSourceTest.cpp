// Ports mapped to network sources and a replayed capture, against real loopback peers made by
// the test: bytes both ways over TCP, a peer that goes away is a hang-up, a close wakes a
// blocked wait, a queued send never waits for a peer that stops reading, datagrams end lines,
// a listening source refuses commands with the reason, and a replay keeps its capture's pace.
#include "CString.h"
#include "CommApi.h"
#include "FailureReason.h"
#include "FileApi.h"
#include "FixoraConfig.h"
#include "QueuedWrite.h"
#include "ReplaySource.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

const std::string kGga =
    "$GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,*76\r\n";

// A socket of the test's own on a loopback port the system chose.
int Bound(int type, int& port) {
    int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    port = ntohs(address.sin_port);
    return fd;
}

// A free loopback UDP port: bound and let go, so the source can bind it.
int FreeUdpPort() {
    int port = 0;
    ::close(Bound(SOCK_DGRAM, port));
    return port;
}

class NetworkSourceTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (HANDLE h : m_open)
            CloseHandle(h);
        FixoraConfig::Instance().Reload();
    }
    HANDLE Open(const std::string& source) {
        FixoraConfig::Instance().SetPortDevice("COM8:", source);
        HANDLE h = CreateFileW(L"COM8:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                               nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            m_open.push_back(h);
            EXPECT_TRUE(SetCommMask(h, EV_RXCHAR | EV_BREAK | EV_ERR));
        }
        return h;
    }
    void Close(HANDLE h) {
        std::erase(m_open, h);
        EXPECT_TRUE(CloseHandle(h));
    }
    // What arrives within ms, read as the reader reads: a wait, then reads.
    static std::string ReadFor(HANDLE h, size_t count) {
        std::string out;
        char buffer[1024];
        DWORD n = 0, events = 0;
        while (out.size() < count && WaitCommEvent(h, &events, nullptr) &&
               ReadFile(h, buffer, sizeof buffer, &n, nullptr))
            out.append(buffer, n);
        return out;
    }
    static void WaitUntilBlocked(HANDLE h) {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (BlockedCommCalls(h) < 1 && Clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_GE(BlockedCommCalls(h), 1) << "the call never blocked";
    }

    std::vector<HANDLE> m_open;
};

TEST_F(NetworkSourceTest, TcpCarriesBothWaysAndAPeerThatGoesIsAHangUp) {
    int port = 0;
    const int listener = Bound(SOCK_STREAM, port);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    HANDLE h = Open("tcp://127.0.0.1:" + std::to_string(port));
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << FailureReason::Take();
    const int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    EXPECT_TRUE(SetCommBaudRate(h, 4800)) << "a network source takes any speed";

    ASSERT_EQ(::send(peer, kGga.data(), kGga.size(), 0), static_cast<ssize_t>(kGga.size()));
    EXPECT_EQ(ReadFor(h, kGga.size()), kGga);
    const std::string command = "$PSRF101,0,0,0,0,0,0,12,4*10\r\n";
    DWORD written = 0;
    ASSERT_TRUE(
        WriteFile(h, command.data(), static_cast<DWORD>(command.size()), &written, nullptr));
    std::string got(command.size(), '\0');
    EXPECT_EQ(::recv(peer, got.data(), got.size(), MSG_WAITALL),
              static_cast<ssize_t>(command.size()));
    EXPECT_EQ(got, command);

    // The peer goes while the reader waits: the wait ends as a hung-up line's does, and every
    // later wait fails the same way at once instead of finding the end readable for ever.
    std::thread closer([&] {
        WaitUntilBlocked(h);
        ::close(peer);
    });
    DWORD events = 0, n = 0;
    char buffer[64];
    bool failed = false;
    for (int i = 0; i < 3 && !failed; ++i)
        failed =
            !WaitCommEvent(h, &events, nullptr) || !ReadFile(h, buffer, sizeof buffer, &n, nullptr);
    closer.join();
    EXPECT_TRUE(failed);
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    EXPECT_FALSE(WaitCommEvent(h, &events, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    ::close(listener);
}

TEST_F(NetworkSourceTest, ACloseFromAnotherThreadWakesABlockedWaitAtOnce) {
    int port = 0;
    const int listener = Bound(SOCK_STREAM, port);
    ASSERT_EQ(::listen(listener, 1), 0);
    HANDLE h = Open("tcp://127.0.0.1:" + std::to_string(port));
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const int peer = ::accept(listener, nullptr, nullptr);
    std::thread closer([&] {
        WaitUntilBlocked(h);
        Close(h);
    });
    DWORD events = 0;
    const auto start = Clock::now();
    EXPECT_FALSE(WaitCommEvent(h, &events, nullptr));
    closer.join();
    // The quiet end the reader takes for a port the user closed.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    ::close(peer);
    ::close(listener);
}

// A peer that stops reading holds a send as a stuck serial line does: a queued write returns
// at once all the same, the writes keep their order once the peer reads again, and a purge or
// a close ends those still waiting with their error, none of them sent afterwards.
TEST_F(NetworkSourceTest, QueuedWritesToAPeerThatStopsReadingReturnAtOnce) {
    struct Case {
        const char* legend;
        std::function<void(HANDLE, int peer)> end; // how the wait for the peer ends
        bool closes;
        BOOL ok;
        DWORD error;
    } cases[] = {
        {"the peer reads again", [](HANDLE, int) {}, false, TRUE, 0},
        {"a purge of the output",
         [](HANDLE h, int) { PurgeComm(h, PURGE_TXABORT | PURGE_TXCLEAR); }, false, FALSE,
         ERROR_OPERATION_ABORTED},
        {"closing the port", [](HANDLE h, int) { CloseHandle(h); }, true, FALSE,
         ERROR_INVALID_HANDLE},
    };
    const std::string block(1 << 20, 'x');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        int port = 0;
        const int listener = Bound(SOCK_STREAM, port);
        ASSERT_EQ(::listen(listener, 1), 0);
        HANDLE h = Open("tcp://127.0.0.1:" + std::to_string(port));
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << FailureReason::Take();
        const int peer = ::accept(listener, nullptr, nullptr);
        ASSERT_GE(peer, 0);
        // The socket's buffers fill: the first write the peer does not take stays under way.
        std::vector<std::shared_ptr<QueuedWrite>> filler;
        do
            filler.push_back(WriteCommQueued(h, block.data(), static_cast<DWORD>(block.size())));
        while (filler.back()->Done() && filler.size() < 1024);
        ASSERT_FALSE(filler.back()->Done()) << "the peer took every byte";
        const auto start = Clock::now();
        auto a = WriteCommQueued(h, "$A\r\n", 4);
        auto b = WriteCommQueued(h, "$B\r\n", 4);
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500)) << "a queued write waited";
        EXPECT_FALSE(a->Done());
        EXPECT_FALSE(b->Done());
        WaitUntilBlocked(h); // the writer waits for the peer
        c.end(h, peer);
        // The peer reads on: the two in the order handed over after the filler, or neither.
        std::string tail;
        char buffer[65536];
        for (;;) {
            pollfd fd{peer, POLLIN, 0};
            if (::poll(&fd, 1, c.ok ? 5000 : 200) <= 0)
                break;
            const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            tail.append(buffer, static_cast<size_t>(n));
            if (tail.size() > 64)
                tail.erase(0, tail.size() - 64);
            if (c.ok && tail.ends_with("$B\r\n"))
                break;
        }
        a->Wait();
        b->Wait();
        EXPECT_EQ(a->Succeeded(), c.ok);
        EXPECT_EQ(b->Succeeded(), c.ok);
        EXPECT_EQ(a->Error(), c.error);
        EXPECT_EQ(b->Error(), c.error);
        if (c.ok)
            EXPECT_TRUE(tail.ends_with("x$A\r\n$B\r\n")) << tail;
        else
            EXPECT_EQ(tail.find('$'), std::string::npos) << "a write went out after all";
        if (c.closes)
            std::erase(m_open, h);
        else
            Close(h);
        ::close(peer);
        ::close(listener);
    }
}

TEST_F(NetworkSourceTest, NothingListeningIsAnOpenFailureThatNamesTheSource) {
    int port = 0;
    ::close(Bound(SOCK_STREAM, port)); // a port no one listens on
    FailureReason::Take();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Open("tcp://127.0.0.1:" + std::to_string(port)), INVALID_HANDLE_VALUE);
    const std::string printed = testing::internal::GetCapturedStderr();
    const std::string reason = FailureReason::Take();
    EXPECT_EQ(reason.rfind("cannot open COM8: (tcp://127.0.0.1:" + std::to_string(port) +
                               "): nothing answers",
                           0),
              0u)
        << reason;
    EXPECT_NE(printed.find(reason), std::string::npos);
}

TEST_F(NetworkSourceTest, EachDatagramEndsALineAndCommandsAreRefusedWithTheReason) {
    const int port = FreeUdpPort();
    HANDLE h = Open("udp://127.0.0.1:" + std::to_string(port));
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << FailureReason::Take();
    int ignored = 0;
    const int sender = Bound(SOCK_DGRAM, ignored);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port));
    auto send = [&](const std::string& datagram) {
        ::sendto(sender, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to),
                 sizeof to);
    };
    // Two lines in one datagram, one without its line end, and an empty datagram between.
    const std::string two = kGga + "$GPGSA,A,3,07,02,26,27,09,04,15,,,,,,1.8,1.0,1.5*33\r\n";
    send(two);
    send("");
    send("$GPVTG,309.62,T,,M,0.13,N,0.2,K*6E");
    const std::string expected = two + "$GPVTG,309.62,T,,M,0.13,N,0.2,K*6E\r\n";
    EXPECT_EQ(ReadFor(h, expected.size()), expected);

    FailureReason::Take();
    testing::internal::CaptureStderr();
    DWORD written = 0;
    EXPECT_FALSE(WriteFile(h, "$PSRF101*00\r\n", 13, &written, nullptr));
    testing::internal::GetCapturedStderr();
    EXPECT_NE(FailureReason::Take().find("a UDP source only listens"), std::string::npos);
    EXPECT_FALSE(PortTakesCommands(h));
    // A queued send is refused as it is handed over, with the same reason.
    testing::internal::CaptureStderr();
    const auto queued = WriteCommQueued(h, "$PSRF101*00\r\n", 13);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(queued->Done());
    EXPECT_FALSE(queued->Succeeded());
    EXPECT_EQ(queued->Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_NE(FailureReason::Take().find("a UDP source only listens"), std::string::npos);

    // The port is Fixora's while it is open: a second listener is refused, and says why.
    testing::internal::CaptureStderr();
    FixoraConfig::Instance().SetPortDevice("COM9:", "udp://127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(CreateFileW(L"COM9:", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(FailureReason::Take().find("in use by another program"), std::string::npos);
    ::close(sender);
}

// A capture of three epochs a second apart, with a bare line feed and a midnight wrap.
TEST(ReplaySourceTest, EpochsFollowTheRecordedTimes) {
    const std::string capture = "$GPGGA,235959.000,1*00\r\n"
                                "$GPGSV,1,1,00*79\r\n"
                                "$GPRMC,235959.000,A*00\r\n"
                                "$GPGGA,000000.500,1*00\n"
                                "$GPGGA,000000.500,1*00\r"
                                "$GPGGA,000300.500,1*00\r\n";
    const auto epochs = ReplaySource::Epochs(capture);
    ASSERT_EQ(epochs.size(), 3u);
    EXPECT_EQ(epochs[0].delayMs, 0);
    EXPECT_EQ(epochs[0].bytes, "$GPGGA,235959.000,1*00\r\n$GPGSV,1,1,00*79\r\n"
                               "$GPRMC,235959.000,A*00\r\n");
    EXPECT_EQ(epochs[1].delayMs, 1500) << "past midnight the time of day starts again";
    EXPECT_EQ(epochs[1].bytes, "$GPGGA,000000.500,1*00\r\n$GPGGA,000000.500,1*00\r");
    EXPECT_EQ(epochs[2].delayMs, 1000) << "a gap of minutes is a jump, played as a second";
}

TEST_F(NetworkSourceTest, AReplayPlaysAtItsPaceAndRefusesCommands) {
    char name[] = "/tmp/fixora-replay-XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::string capture;
    for (int s = 0; s < 3; ++s)
        capture += "$GPGGA,12000" + std::to_string(s) + ".000,x*00\r\n";
    std::ofstream(name, std::ios::binary) << capture;
    const auto start = Clock::now();
    HANDLE h = Open(std::string("replay://") + name + "?speed=4");
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << FailureReason::Take();
    const std::string all = ReadFor(h, capture.size());
    const auto took = Clock::now() - start;
    EXPECT_EQ(all, capture);
    // Two gaps of a second at four times the pace.
    EXPECT_GE(took, std::chrono::milliseconds(450));
    EXPECT_FALSE(PortTakesCommands(h));
    ::unlink(name);

    // A device or a named pipe is no capture: refused at once, never read until it ends.
    FailureReason::Take();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Open("replay:///dev/zero"), INVALID_HANDLE_VALUE);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(FailureReason::Take().find("/dev/zero is no plain file"), std::string::npos);
}

} // namespace
