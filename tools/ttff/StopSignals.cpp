/*
 * Notes stop signals in two process-wide atomics for the program to poll, since a signal handler
 * may do very little itself.
 */
#include "tools/ttff/StopSignals.h"

#include <csignal>

namespace {

std::atomic<int> g_stop{0};
std::atomic<int> g_signals{0};

extern "C" void OnStopSignal(int signal) {
    // Stored before the count rises, so whoever sees the new count also finds a signal number
    // here.
    g_stop.store(signal);
    g_signals.fetch_add(1);
}

} // namespace

void StopSignals::Catch() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

const std::atomic<int>& StopSignals::Stop() {
    return g_stop;
}

const std::atomic<int>& StopSignals::Count() {
    return g_signals;
}
