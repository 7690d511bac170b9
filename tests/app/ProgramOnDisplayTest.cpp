// The fixora program on a real (virtual) X server, driven with real input events: clicks that
// queue up faster than the program handles them, and the session's quit signals while a
// message box is open. The offscreen platform cannot show either: it has no input queue that
// a wait could hold back, and no box a user would have to answer.
#include "VirtualDisplay.h"

#include "support/PtyPeer.h"
#include "support/ReceiverProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kProgram = FIXORA_BINARY_DIR "/fixora";

// Points on the Settings page, in pixels of the sheet's window at the default scale.
struct Point {
    int x, y;
};
constexpr Point kOpen{188, 44};
constexpr Point kLog{12, 42};
constexpr Point kRepeat{92, 72};
constexpr Point kNavInit{40, 72};
constexpr Point kExit{25, 273};
constexpr Point kMenu{215, 273};
constexpr Point kMenuColdStart{234, 330}; // in the Menu key's drop-down, below the sheet

const std::string kDevelopmentDataOff = "$PSRF105,0*3F\r\n";

class ProgramOnDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_x.Available())
            GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/deps.sh installs both)";
        char pattern[] = "/tmp/fixora-display-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_home = pattern;
    }
    void TearDown() override {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (!m_home.empty())
            fs::remove_all(m_home);
    }

    // Starts fixora with COM4: mapped to port (none if empty) and its documents in docs; returns
    // the sheet's window once it is shown.
    std::string Start(const std::string& port, const std::string& docs) {
        const std::string display = m_x.Name();
        m_pid = fork();
        if (m_pid == 0) {
            unsetenv("QT_QPA_PLATFORM");
            unsetenv("WAYLAND_DISPLAY");
            setenv("DISPLAY", display.c_str(), 1);
            setenv("HOME", m_home.c_str(), 1);
            setenv("FIXORA_CONFIG", (m_home + "/none.conf").c_str(), 1);
            setenv("FIXORA_DOCUMENTS", docs.c_str(), 1);
            if (!port.empty())
                setenv("FIXORA_PORT_COM4", port.c_str(), 1);
            // For a sanitized build: the X11 platform's own leaks are not the program's.
            setenv("LSAN_OPTIONS", "suppressions=" FIXORA_SOURCE_DIR "/tests/app/x11-leaks.supp",
                   0);
            const int err = open((m_home + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, STDERR_FILENO);
            if (m_fileSizeLimit != RLIM_INFINITY) {
                const rlimit limit{m_fileSizeLimit, m_fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            execl(kProgram.c_str(), kProgram.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        std::vector<std::string> windows = m_x.WaitForWindows("Fixora", 1, 30000);
        return windows.size() == 1 ? windows[0] : std::string();
    }
    void Click(const std::string& sheet, Point p, int times = 1) const {
        m_x.Click(sheet, p.x, p.y, times);
    }
    // The exit status, or -1 when the program did not end normally within the time (it is
    // killed then); the time it took goes to *ms.
    int WaitForExit(int timeoutMs, long* ms = nullptr) {
        const auto start = std::chrono::steady_clock::now();
        int result = -1;
        for (int waited = 0; waited < timeoutMs; waited += 5) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            usleep(5000);
        }
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        if (ms)
            *ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
        return result;
    }
    std::string StdErr() const {
        std::ifstream f(m_home + "/stderr");
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }

    VirtualDisplay m_x;
    std::string m_home;
    pid_t m_pid = -1;
    rlim_t m_fileSizeLimit = RLIM_INFINITY; // for the program's files, as the shell's ulimit -f
};

// True when nobody holds the port: Fixora takes it with an exclusive lock while it is open.
bool PortFree(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

} // namespace

TEST_F(ProgramOnDisplay, ClicksQueuedOnCloseAreHandledAfterItAndExitEndsTheProgram) {
    // Each click is handled in turn once the close before it is over, never inside it: two
    // clicks on "Close" close and open again, three close, open and close. The receiver floods,
    // so that each close has a busy reader to wait for.
    SimulatedReceiver receiver({"--flood", "115200"});
    ASSERT_TRUE(receiver.Started());
    struct Case {
        int clicks;
        int rounds;
        bool openAfter;
    } cases[] = {{2, 10, true}, {3, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clicks) + " clicks at a time");
        const std::string sheet = Start(receiver.Link(), m_home);
        ASSERT_FALSE(sheet.empty()) << StdErr();
        Click(sheet, kOpen);
        usleep(500000);
        for (int round = 0; round < c.rounds; ++round) {
            Click(sheet, kOpen, c.clicks);
            usleep(300000);
        }
        usleep(2000000); // every click handled: the state they lead to is settled
        EXPECT_EQ(!PortFree(receiver.Link()), c.openAfter);
        Click(sheet, kExit);
        EXPECT_EQ(WaitForExit(20000), 0) << StdErr();
        EXPECT_TRUE(PortFree(receiver.Link()));
    }
}

TEST_F(ProgramOnDisplay, AQuitSignalEndsTheProgramWhateverLinkBoxIsOpen) {
    struct Case {
        const char* box;
        bool mapped;    // COM4: leads to the test's pseudo-terminal
        bool documents; // the documents folder exists
        std::vector<Point> clicks;
        bool hangUp; // the receiver's end goes away once the port is open
        int signal;
    } cases[] = {
        {"Open COM port failed..", false, true, {kOpen}, false, SIGTERM},
        {"Please open COM port first..", true, true, {kNavInit}, false, SIGINT},
        {"WaitCommEvent failed..", true, true, {kOpen, kLog}, true, SIGTERM},
        {"WaitCommEvent failed..", true, true, {kOpen, kLog}, true, SIGHUP},
        {"Failed to open Nav. Init. File..",
         true,
         false,
         {kOpen, kRepeat, kNavInit},
         false,
         SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + ", signal " + std::to_string(c.signal));
        PtyPeer peer;
        // Without documents the folder lies below a file, where it can never be made.
        const std::string docs = c.documents ? m_home + "/docs" : m_home + "/blocker/logs";
        fs::remove_all(m_home + "/docs");
        std::ofstream(m_home + "/blocker") << "not a folder";
        if (c.documents)
            fs::create_directories(docs);
        const std::string sheet = Start(c.mapped ? peer.SlavePath() : std::string(), docs);
        ASSERT_FALSE(sheet.empty()) << StdErr();
        for (Point p : c.clicks) {
            Click(sheet, p);
            if (p.x == kOpen.x && p.y == kOpen.y && c.mapped) {
                ASSERT_EQ(peer.Read(10000, "\r\n"), kDevelopmentDataOff) << StdErr();
            }
        }
        auto logged = [&] {
            std::string log;
            for (const auto& e : fs::directory_iterator(docs)) {
                std::ifstream f(e.path(), std::ios::binary);
                std::stringstream ss;
                ss << f.rdbuf();
                log += ss.str();
            }
            return log;
        };
        if (c.hangUp) {
            // Logging is on once its file is there.
            for (int i = 0; i < 200 && fs::is_empty(docs); ++i)
                usleep(50000);
            ASSERT_FALSE(fs::is_empty(docs)) << "no output log";
            // A whole line and half of another; once the whole one is logged, the line goes
            // away (a hang-up drops what the terminal still holds). The file is there a moment
            // before logging is on, and a line read in that moment is not logged: it is sent
            // again until it is.
            for (int tries = 0; tries < 10 && logged().empty(); ++tries) {
                peer.Write("$GPTXT,last whole line\r\n");
                for (int i = 0; i < 40 && logged().empty(); ++i)
                    usleep(50000);
            }
            peer.Write("$GPTXT,half a li");
            usleep(200000);
            peer.Close();
        }
        ASSERT_EQ(m_x.WaitForWindows("Fixora", 2, 20000).size(), 2u) << "no box shown";
        kill(m_pid, c.signal);
        long ms = 0;
        EXPECT_EQ(WaitForExit(20000, &ms), 0) << StdErr();
        // Well under a second where nothing else runs; the guard is for a loaded machine.
        EXPECT_LT(ms, 10000);
        std::cerr << c.box << ": ended " << ms << " ms after the signal\n";
        if (c.hangUp) { // the tear-down closed the log after its last whole line
            EXPECT_EQ(logged(), "$GPTXT,last whole line\r\n");
        }
        EXPECT_TRUE(m_x.WaitForWindows("Fixora", 1, 0).empty()); // nothing left on screen
    }
}

TEST_F(ProgramOnDisplay, ALogThatReachesTheFileSizeLimitIsReportedAndTheProgramGoesOn) {
    PtyPeer peer;
    const std::string docs = m_home + "/docs";
    fs::create_directories(docs);
    m_fileSizeLimit = 4096;
    const std::string sheet = Start(peer.SlavePath(), docs);
    ASSERT_FALSE(sheet.empty()) << StdErr();
    Click(sheet, kOpen);
    ASSERT_EQ(peer.Read(10000, "\r\n"), kDevelopmentDataOff) << StdErr();
    Click(sheet, kLog);
    for (int i = 0; i < 200 && fs::is_empty(docs); ++i)
        usleep(50000);
    ASSERT_FALSE(fs::is_empty(docs)) << "no output log";
    const std::string line = "$GPTXT,01,01,02,a line that fills the output log\r\n";
    for (int i = 0; i < 200; ++i)
        peer.Write(line);
    // The write past the limit fails, where by default its signal would end the program.
    EXPECT_EQ(m_x.WaitForWindows("Fixora", 2, 20000).size(), 2u) << "no box shown";
    int status = 0;
    ASSERT_EQ(waitpid(m_pid, &status, WNOHANG), 0) << "the program ended, status " << status;
    kill(m_pid, SIGTERM);
    EXPECT_EQ(WaitForExit(20000), 0) << StdErr();
    EXPECT_NE(StdErr().find("lines could not be written"), std::string::npos) << StdErr();
    // What the log holds is whole lines.
    for (const auto& e : fs::directory_iterator(docs)) {
        std::ifstream f(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        const std::string log = ss.str();
        EXPECT_LE(log.size(), 4096u);
        EXPECT_EQ(log.size() % line.size(), 0u) << log.size();
    }
}

// Fills the line from Fixora towards the receiver through a descriptor of this process's own, as
// a receiver that stops reading would leave it: Fixora's next write waits. False where the
// device cannot be opened beside Fixora (its exclusive mark stops anyone but root).
bool StopTakingInput(const std::string& slave) {
    const int fd = open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const std::string junk(4096, 'x');
    size_t chunk = junk.size();
    for (int refused = 0; refused < 10;) {
        if (write(fd, junk.data(), chunk) > 0) {
            refused = 0;
        } else if (chunk > 1) {
            chunk /= 2;
        } else {
            ++refused;
            usleep(10000);
        }
    }
    close(fd);
    return true;
}

TEST_F(ProgramOnDisplay, TheProgramEndsAtOnceAndSendsNoStartWhateverWaitsInTheWindow) {
    struct Case {
        const char* legend;
        bool stallFirst;           // the receiver stops reading, and Cold Start is chosen
        std::vector<Point> clicks; // then, the drop-down is open or the send waits
        int signal;                // 0: the clicks end it
    } cases[] = {
        {"a TERM with the Menu key's drop-down open", false, {kMenu}, SIGTERM},
        {"Exit while a cold start waits for the line", true, {kExit}, 0},
        {"a HUP while a cold start waits for the line", true, {}, SIGHUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        PtyPeer peer;
        const std::string sheet = Start(peer.SlavePath(), m_home);
        ASSERT_FALSE(sheet.empty()) << StdErr();
        Click(sheet, kOpen);
        ASSERT_EQ(peer.Read(10000, "\r\n"), kDevelopmentDataOff) << StdErr();
        if (c.stallFirst) {
            if (!StopTakingInput(peer.SlavePath()))
                GTEST_SKIP() << "the device cannot be opened beside Fixora (not root)";
            Click(sheet, kMenu);
            usleep(500000);
            Click(sheet, kMenuColdStart);
            usleep(500000); // the send waits now
        }
        for (Point p : c.clicks) {
            Click(sheet, p);
            usleep(500000);
        }
        if (c.signal != 0) {
            kill(m_pid, c.signal);
            usleep(300000);
            // Where the drop-down was: had it stayed up, this would choose Cold Start.
            Click(sheet, kMenuColdStart);
        }
        long ms = 0;
        EXPECT_EQ(WaitForExit(20000, &ms), 0) << StdErr();
        // At once, not after the write's 3 s limit and its box; the guard is for a loaded
        // machine.
        EXPECT_LT(ms, 10000);
        std::cerr << c.legend << ": ended " << ms << " ms after\n";
        EXPECT_EQ(peer.Read(500).find("$PSRF101"), std::string::npos) << "a start was sent";
        EXPECT_TRUE(m_x.WaitForWindows("Fixora", 1, 0).empty()); // nothing left on screen
    }
}
