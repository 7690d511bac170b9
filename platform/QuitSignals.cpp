#include "QuitSignals.h"

#include "MessageBox.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};

void OnSignal(int) {
    char c = 1;
    ssize_t r = write(g_pipe[1], &c, 1);
    (void)r;
}

// A drop-down open now (the Menu soft key's) runs a loop of its own, as a box does: left up,
// it would keep the sheet under it from ending, and a start chosen in it would still be sent.
void ClosePopups() {
    // Each close ends one popup's loop; a popup that will not close must not hold the quit.
    for (int i = 0; i < 16; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        popup->close();
    }
}
} // namespace

void QuitSignals::Install(void (*onQuit)()) {
    if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier =
        new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onQuit] {
        char buf[16];
        while (read(g_pipe[0], buf, sizeof buf) > 0) {
        }
        // The signal is heard inside whatever loop runs now, a box's or a drop-down's included:
        // they end their loops, and the handlers under them return to the sheet's, which then
        // ends.
        CloseAllMessageBoxes();
        ClosePopups();
        onQuit();
    });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

bool QuitSignals::Requested() {
    // Heard once the boxes were closed for it: the one flag says both.
    return MessageBoxesClosed();
}
