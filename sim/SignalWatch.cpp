/*
 * Blocks the stop signals, installs a handler that only stores the signal number, and builds the
 * mask that admits them during a wait. The stored number is global, so instances share it. The
 * destructor restores the earlier signal mask.
 */
#include "SignalWatch.h"

#include <array>

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

constexpr std::array kStopSignals = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnStopSignal(int signal) {
    g_stopSignal = signal;
}

} // namespace

SignalWatch::SignalWatch() {
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int s : kStopSignals) {
        sigaddset(&blocked, s);
    }
    sigprocmask(SIG_BLOCK, &blocked, &m_previousMask);
    m_waitMask = m_previousMask;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int s : kStopSignals) {
        // Removed even if it was already blocked on entry, or the wait would never see it.
        sigdelset(&m_waitMask, s);
        sigaction(s, &action, nullptr);
    }
}

SignalWatch::~SignalWatch() {
    sigprocmask(SIG_SETMASK, &m_previousMask, nullptr);
}

bool SignalWatch::StopRequested() const {
    return g_stopSignal != 0;
}

int SignalWatch::SignalNumber() const {
    return g_stopSignal;
}
