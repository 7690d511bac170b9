// The fixora program itself, as a user starts it: up to its first painted sheet, then closed
// the way a desktop session closes it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kProgram = FIXORA_BINARY_DIR "/fixora";

// Whoever calls Start owns both: the process has to be reaped with WaitForExit and the descriptor
// closed. The -1 defaults are what a failed pipe2 hands back, so the tests assert pid > 0 before
// they go on.
struct Program {
    pid_t pid = -1;
    int err = -1; // the program's standard error
};

// Forks and runs the program with its standard error on a pipe. The environment is changed in the
// child alone, so the test process keeps its own; variables a test sets before the call are
// inherited.
Program Start(const std::string& home, const std::vector<std::string>& args, bool display = true) {
    int pipeFds[2];
    // Close-on-exec drops both original pipe ends in the program. Its standard error survives
    // because a dup2 copy does not carry the flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        if (display) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        } else {
            unsetenv("QT_QPA_PLATFORM");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
        }
        setenv("FIXORA_TRACE_STARTUP", "1", 1);
        setenv("HOME", home.c_str(), 1);
        // The tests never create this file in their fresh folder.
        setenv("FIXORA_CONFIG", (home + "/none.conf").c_str(), 1);
        setenv("FIXORA_DOCUMENTS", home.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(kProgram.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process; 127 matches none of the statuses the tests expect.
        _exit(127);
    }
    // While this copy of the write end stays open, the reader would never see end of file after
    // the program ends.
    close(pipeFds[1]);
    return {pid, pipeFds[0]};
}

// Standard error up to the first occurrence of text, or all of it when the program ends or
// the time is up.
std::string ReadUntil(int fd, const std::string& text, int timeoutMs) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The search covers everything gathered so far, so a text split between two reads is still
    // found.
    while (got.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd p{fd, POLLIN, 0};
        // The remaining time is worked out anew on each round, so steady output cannot stretch the
        // total wait past timeoutMs.
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        char buf[512];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

// The exit status, or -1 when the program did not end normally within the time.
int WaitForExit(pid_t pid, int timeoutMs) {
    // Time is counted in sleeps of 10 ms: 30000 gives up to 3000 looks at the process.
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the program still runs. Death by a signal gives
        // -1, so a program that merely lets SIGTERM kill it fails a test that expects 0.
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(10000);
    }
    // A program that hangs is killed and then reaped, so it outlives no test and leaves no zombie.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/fixora-program-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_home = pattern;
    }
    void TearDown() override { fs::remove_all(m_home); }
    std::string m_home;
};

} // namespace

TEST_F(ProgramTest, ShowsItsSheetAndEndsWithStatusZeroWhenTheSessionClosesIt) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        Program p = Start(m_home, {});
        ASSERT_GT(p.pid, 0);
        // The signal is held back until the sheet is painted, so it meets a running program and
        // not one still starting up.
        const std::string err = ReadUntil(p.err, "first sheet painted", 30000);
        EXPECT_NE(err.find("first sheet painted"), std::string::npos) << err;
        kill(p.pid, signal);
        EXPECT_EQ(WaitForExit(p.pid, 30000), 0) << "signal " << signal;
        close(p.err);
    }
}

TEST_F(ProgramTest, HelpNeedsNoDisplayAndNoDisplayIsSaidPlainly) {
    Program help = Start(m_home, {"--help"}, false);
    ASSERT_GT(help.pid, 0);
    EXPECT_EQ(WaitForExit(help.pid, 30000), 0);
    close(help.err);

    Program none = Start(m_home, {}, false);
    ASSERT_GT(none.pid, 0);
    // Reading stops at the first line break, so the message has to be in the first output to
    // arrive.
    const std::string err = ReadUntil(none.err, "\n", 30000);
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
    EXPECT_EQ(WaitForExit(none.pid, 30000), 1);
    close(none.err);
}

namespace {

// What fixora prints on standard output for these arguments, with the device tree's roots
// pointed at a folder; the exit status in status.
std::string Output(const std::string& args, const std::string& roots, int& status) {
    // The shell applies the two assignments to this one command and splits args at spaces, so
    // "--baud 1200" arrives as two arguments. The paths are unquoted and must hold no spaces.
    // Standard error is merged in, which lets refusals be compared too.
    const std::string command = "FIXORA_DEV_ROOT=" + roots + "/dev FIXORA_SYSFS_ROOT=" + roots +
                                "/sys " + kProgram + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buf[512];
    for (size_t n; pipe && (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
        out.append(buf, n);
    status = pipe ? pclose(pipe) : -1;
    // pclose gives a wait status, not an exit code: an exit with 2 comes back as 512 on Linux and
    // is decoded to 2 here. The -1 of a failed popen does not count as a normal exit and stays -1.
    status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

} // namespace

TEST_F(ProgramTest, ListsThePortsAndRefusesBadValuesWithoutADisplay) {
    const std::string tree = m_home + "/tree";
    fs::create_directories(tree + "/dev");
    fs::create_directories(tree + "/sys/class/tty");
    int status = -1;
    EXPECT_EQ(Output("--list-ports", tree, status), "fixora: no serial devices found\n");
    EXPECT_EQ(status, 0) << "an empty list is no error";

    // An ordinary file with one byte stands in for the device node.
    std::ofstream(tree + "/dev/rfcomm0").put('\n');
    EXPECT_EQ(Output("--list-ports", tree, status), tree + "/dev/rfcomm0  Bluetooth RFCOMM\n");
    EXPECT_EQ(status, 0);

    EXPECT_EQ(Output("--baud 1200", tree, status),
              "fixora: --baud wants 4800, 9600, 19200, 38400, 57600 or 115200, not \"1200\"\n"
              "Try 'fixora --help'.\n");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(Output("--version", tree, status), "fixora " FIXORA_VERSION "\n");
    EXPECT_EQ(status, 0);
}

TEST_F(ProgramTest, MapsTheOneUsbDeviceToCom4AndSaysSoOnce) {
    const std::string tree = m_home + "/tree";
    const std::string device = tree + "/sys/devices/usb1/1-1/1-1:1.0/ttyUSB0";
    fs::create_directories(device);
    fs::create_directories(tree + "/dev");
    fs::create_directories(tree + "/sys/class/tty/ttyUSB0");
    // The link leads from the tty class entry to the device's folder, as in the real sysfs. The
    // idVendor file written next lies two levels above that folder, in 1-1, which
    // create_directories has already made.
    fs::create_symlink(device, tree + "/sys/class/tty/ttyUSB0/device");
    std::ofstream(tree + "/sys/devices/usb1/1-1/idVendor") << "067b\n";
    std::ofstream(tree + "/dev/ttyUSB0").put('\n');
    // Start has no parameter for these, so they are set in the test process for the fork to copy,
    // and removed straight after it, before an assertion can leave the test early.
    setenv("FIXORA_DEV_ROOT", (tree + "/dev").c_str(), 1);
    setenv("FIXORA_SYSFS_ROOT", (tree + "/sys").c_str(), 1);
    Program p = Start(m_home, {});
    unsetenv("FIXORA_DEV_ROOT");
    unsetenv("FIXORA_SYSFS_ROOT");
    ASSERT_GT(p.pid, 0);
    const std::string err = ReadUntil(p.err, "first sheet painted", 30000);
    const std::string said = "fixora: COM4: is " + tree +
                             "/dev/ttyUSB0, the one USB serial "
                             "device present (--port DEVICE chooses another)\n";
    EXPECT_NE(err.find(said), std::string::npos) << err;
    // The second search begins just past the first message, so any repeat before the first paint
    // fails the test.
    EXPECT_EQ(err.find("COM4: is", err.find(said) + said.size()), std::string::npos) << err;
    kill(p.pid, SIGTERM);
    EXPECT_EQ(WaitForExit(p.pid, 30000), 0);
    close(p.err);
}
