// fixora-decode reading live sources: gpsd's NMEA of the simulated receiver's terminal, and
// lines sent as UDP datagrams, both on the loopback address; Ctrl-C ends the decoding with the
// state printed.
#include "support/ReceiverProcess.h"
#include "support/ServerProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

const std::string kDecode = FIXORA_BINARY_DIR "/tools/fixora-decode";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// fixora-decode --each on source, its output and errors in files, ended by SIGINT.
class LiveDecode {
public:
    explicit LiveDecode(const std::string& source) {
        char tmpl[] = "/tmp/fixora-live-decode-XXXXXX";
        m_dir = mkdtemp(tmpl);
        std::vector<std::string> argv = {kDecode, "--each", source};
        std::vector<char*> cargs;
        for (auto& a : argv)
            cargs.push_back(a.data());
        cargs.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (m_dir + "/out").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, (m_dir + "/err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        if (posix_spawn(&pid, kDecode.c_str(), &actions, nullptr, cargs.data(), environ) == 0)
            m_pid = pid;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~LiveDecode() {
        Stop();
        std::system(("rm -rf '" + m_dir + "'").c_str());
    }
    // Until the output (or the errors) hold text, or 20 s.
    bool WaitFor(const std::string& text, bool errors = false) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((errors ? Err() : Out()).find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    // The exit status after SIGINT (130 when the signal ended the decoding).
    int Stop() {
        if (m_pid <= 0)
            return m_status;
        kill(m_pid, SIGINT);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return m_status;
    }
    std::string Out() const { return ReadAll(m_dir + "/out"); }
    std::string Err() const { return ReadAll(m_dir + "/err"); }

private:
    std::string m_dir;
    int m_pid = -1;
    int m_status = -1;
};

TEST(DecodeOverNetwork, GpsdsNmeaOfOneDeviceIsDecodedWithoutItsReplies) {
    SimulatedReceiver receiver({"--seed", "43", "--lat", "48.1173", "--lon", "11.5167"});
    ASSERT_TRUE(receiver.Started());
    const int port = ServerProcess::FreePort();
    std::string why;
    auto gpsd = ServerProcess::Gpsd(receiver.Link(), port, receiver.Folder(), why);
    if (!gpsd)
        GTEST_SKIP() << why;
    LiveDecode decode("gpsd://127.0.0.1:" + std::to_string(port) + receiver.Link());
    EXPECT_TRUE(decode.WaitFor("\"latitude\":\"N48°07'")) << decode.Err() << gpsd->Output();
    EXPECT_EQ(decode.Stop(), 130) << decode.Err();
    EXPECT_EQ(decode.Out().find("class"), std::string::npos) << "a reply of gpsd's was decoded";
}

TEST(DecodeOverNetwork, UdpLinesAreDecodedAndAPortInUseIsRefused) {
    const int port = ServerProcess::FreePort(); // the same number is free for UDP as a rule
    const std::string source = "udp://127.0.0.1:" + std::to_string(port);
    LiveDecode decode(source);
    const int sender = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port));
    // Sent until the decoder has bound the port and shows the position; one line a datagram,
    // the phone apps' way, without the line end.
    const std::string gga =
        "$GPGGA,123519.000,4807.0380,N,01131.0000,E,1,05,1.5,545.4,M,46.9,M,,*59";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (decode.Out().find("N48°07'") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        sendto(sender, gga.data(), gga.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(decode.Out().find("\"latitude\":\"N48°07'2.28\\\"\""), std::string::npos)
        << decode.Out() << decode.Err();

    // A second decoder cannot have the port while the first listens, and says why.
    LiveDecode second(source);
    EXPECT_TRUE(second.WaitFor("UDP port " + std::to_string(port) + " is in use", true))
        << second.Err();
    EXPECT_EQ(decode.Stop(), 130) << decode.Err();
    close(sender);
}

} // namespace
