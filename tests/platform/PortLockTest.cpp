// The lock file a port takes, in a lock folder of the test's own: what an existing file means
// (a running holder refuses, a dead one's file goes), the file's name and form, and a folder
// that cannot be written.
#include "PortLock.h"
#include "CommApi.h"
#include "DeviceOpeners.h"
#include "FailureReason.h"
#include "FileApi.h"
#include "FixoraConfig.h"
#include "KernelTempFolder.h"
#include "SerialPseudoTerminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

std::string PidText(pid_t pid) {
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    return text;
}

// A process that has ended and been reaped: its PID names nobody (until the kernel reuses
// it, which takes a full turn of the PID space).
pid_t DeadPid() {
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

class PortLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("FIXORA_LOCK_DIR", m_folder.Path().c_str(), 1);
        FixoraConfig::Instance().SetPortDevice("COM6:", m_pty.SlavePath());
        m_lockName = PortLock::FileName(m_pty.SlavePath());
        m_lockFile = m_folder.PathOf(m_lockName);
    }
    void TearDown() override {
        unsetenv("FIXORA_LOCK_DIR");
        if (m_sleeper > 0) {
            kill(m_sleeper, SIGKILL);
            waitpid(m_sleeper, nullptr, 0);
        }
        FixoraConfig::Instance().Reload();
    }
    static HANDLE Open() {
        return CreateFileW(L"COM6:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    }
    pid_t LiveSleeper() {
        m_sleeper = fork();
        if (m_sleeper == 0) {
            execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Until the child runs sleep, /proc names it after this program.
        for (int i = 0; i < 500 && DeviceOpeners::ProgramOf(m_sleeper) != "sleep"; ++i)
            usleep(10'000);
        return m_sleeper;
    }

    KernelTempFolder m_folder;
    SerialPseudoTerminal m_pty;
    std::string m_lockName, m_lockFile;
    pid_t m_sleeper = -1;
};

} // namespace

TEST_F(PortLockTest, TheOpenPortHoldsItsPidInTheLockFileUntilItCloses) {
    HANDLE h = Open();
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << FailureReason::Take();
    EXPECT_EQ(PortLock::FileName(m_pty.SlavePath()),
              "LCK..pts_" + m_pty.SlavePath().substr(std::string("/dev/pts/").size()));
    const std::string content = m_folder.Read(m_lockName);
    EXPECT_EQ(content, PidText(getpid()));
    EXPECT_EQ(content.size(), 11u) << "ten characters and a line feed";
    // Nothing but the lock is left in the folder: the temporary file it was made from is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path()),
                            std::filesystem::directory_iterator()),
              1);
    CloseHandle(h);
    EXPECT_FALSE(std::filesystem::exists(m_lockFile)) << "the close leaves the lock behind";
}

TEST_F(PortLockTest, AnExistingLockFileRefusesThePortOnlyWhileItsProcessRuns) {
    const pid_t live = LiveSleeper();
    int32_t binary = live;
    struct Case {
        const char* what;
        std::string content;
        bool old;     // written long ago
        bool refused; // the port is refused, naming the holder
    } cases[] = {
        {"a running process", PidText(live), false, true},
        {"a running process, in the 4-byte binary form",
         std::string(reinterpret_cast<const char*>(&binary), 4), false, true},
        {"a process that has ended", PidText(DeadPid()), false, false},
        {"this process, with no port of its own behind it", PidText(getpid()), false, false},
        {"nothing, just written by someone", "", false, true},
        {"nothing, long ago", "garbage\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        { std::ofstream(m_lockFile, std::ios::binary) << c.content; }
        if (c.old) {
            utimbuf past{std::time(nullptr) - 3600, std::time(nullptr) - 3600};
            utime(m_lockFile.c_str(), &past);
        }
        testing::internal::CaptureStderr();
        HANDLE h = Open();
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string reason = FailureReason::Take();
        if (c.refused) {
            EXPECT_EQ(h, INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
            EXPECT_NE(reason.find(m_lockFile), std::string::npos) << reason;
            EXPECT_NE(err.find(reason), std::string::npos) << "stderr says it too: " << err;
            if (!c.content.empty()) {
                EXPECT_NE(reason.find("in use by PID " + std::to_string(live) + " (sleep)"),
                          std::string::npos)
                    << reason;
            }
            EXPECT_EQ(m_folder.Read(m_lockName), c.content) << "the holder's file kept";
        } else {
            ASSERT_NE(h, INVALID_HANDLE_VALUE) << reason;
            EXPECT_NE(err.find("removed the stale lock file " + m_lockFile), std::string::npos)
                << err;
            EXPECT_EQ(m_folder.Read(m_lockName), PidText(getpid()));
            CloseHandle(h);
        }
        std::filesystem::remove(m_lockFile);
    }
}

TEST_F(PortLockTest, OneDeviceIsOneLockWhateverPathLeadsToIt) {
    const std::string link = m_folder.PathOf("gps");
    std::filesystem::create_symlink(m_pty.SlavePath(), link);
    EXPECT_EQ(PortLock::FileName(link), PortLock::FileName(m_pty.SlavePath()));
    EXPECT_EQ(PortLock::FileName("/dev/ttyUSB7"), "LCK..ttyUSB7");
    EXPECT_EQ(PortLock::FileName("/srv/fixora/no-such-device"), "LCK..no-such-device");
}

// A user who may not write the lock folder (outside its group) still gets the port, locked by
// flock alone, and is told so once. As root the open is made by a child that gives up root.
TEST_F(PortLockTest, AFolderThatCannotBeWrittenLeavesThePortUsableWithOneWarning) {
    ASSERT_EQ(chmod(m_folder.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(m_pty.SlavePath().c_str(), 0666), 0);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        for (int i = 0; i < 2; ++i) {
            HANDLE h = Open();
            if (h == INVALID_HANDLE_VALUE)
                _exit(4);
            CloseHandle(h);
        }
        _exit(0);
    }
    close(pipeFds[1]);
    std::string err;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        err.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = -1;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << err;
    const std::string warning = "cannot write a lock file in " + m_folder.Path();
    ASSERT_NE(err.find(warning), std::string::npos) << err;
    EXPECT_EQ(err.find(warning, err.find(warning) + 1), std::string::npos) << "said twice: " << err;
    EXPECT_NE(err.find("flock alone"), std::string::npos) << err;
}
