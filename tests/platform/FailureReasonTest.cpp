// The reason behind a failure reaches the message box that reports it, as its details, and
// only that box: the handset's text stays the box's own text.
#include "FailureReason.h"
#include "FileApi.h"
#include "FixoraConfig.h"
#include "MessageBox.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ShownBox {
    QString text, details;
};

// Shows text as a real box, reads it once it is up and closes it.
ShownBox ShowRealBox(const wchar_t* text) {
    ShownBox shown;
    SetMessageBoxSink({});
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = {box->text(), box->detailedText()};
            box->accept();
        }
    });
    poll.start(10);
    AfxMessageBox(text, MB_OK);
    TestEnv().SetUp(); // the recording sink again
    return shown;
}

} // namespace

TEST(FailureReasonTest, TheBoxShowsTheReasonAsItsDetailsOnce) {
    FixoraConfig::Instance().SetPortDevice("COM13:", "/dev/fixora-no-such-tty");
    testing::internal::CaptureStderr();
    EXPECT_EQ(
        CreateFileW(L"COM13:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
        INVALID_HANDLE_VALUE);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string reason = "cannot open COM13: (/dev/fixora-no-such-tty): No such file or "
                               "directory";
    EXPECT_EQ(err, "fixora: " + reason + "\n");

    ShownBox first = ShowRealBox(L"Open COM port failed..");
    EXPECT_EQ(first.text.toStdString(), "Open COM port failed..");
    EXPECT_EQ(first.details.toStdString(), reason);
    ShownBox second = ShowRealBox(L"Please open COM port first..");
    EXPECT_EQ(second.details.toStdString(), "") << "a reason belongs to one box";
    FixoraConfig::Instance().SetPortDevice("COM13:", "");
}

TEST(FailureReasonTest, EachThreadKeepsItsOwnReason) {
    testing::internal::CaptureStderr();
    FailureReason::Report("on the UI thread");
    std::string other;
    std::thread([&] {
        FailureReason::Report("on a reader thread");
        other = FailureReason::Take();
    }).join();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(other, "on a reader thread");
    EXPECT_EQ(FailureReason::Take(), "on the UI thread");
    EXPECT_EQ(FailureReason::Take(), "");
}

// A user outside the dialout group is told how to join it. As root the refusal is made by
// a child that gives up root first.
TEST(FailureReasonTest, PermissionDeniedNamesTheRemedy) {
    char path[] = "/tmp/fixora-ttyXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    chmod(path, 0);
    FixoraConfig::Instance().SetPortDevice("COM14:", path);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        if (getuid() == 0 && setuid(65534) != 0)
            _exit(3);
        HANDLE h = CreateFileW(L"COM14:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               0, nullptr);
        _exit(h == INVALID_HANDLE_VALUE ? 0 : 4);
    }
    close(pipeFds[1]);
    std::string err;
    char buf[512];
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;)
        err.append(buf, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = -1;
    waitpid(pid, &status, 0);
    unlink(path);
    FixoraConfig::Instance().SetPortDevice("COM14:", "");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(err, "fixora: cannot open COM14: (" + std::string(path) +
                       "): Permission denied; to use serial devices, join the dialout group: "
                       "sudo usermod -aG dialout $USER, then log in again\n");
}
