#pragma once

#include <csignal>

// Turns SIGINT, SIGTERM and SIGHUP into a stop request that the main loop sees at its
// next wait, with no race: the signals stay blocked except inside ppoll(), which gets
// waitMask(). SIGPIPE is ignored, so a write to a closed file can only fail.
class SignalWatch {
public:
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    bool stopRequested() const;
    int signalNumber() const;
    const sigset_t* waitMask() const { return &m_waitMask; }

private:
    sigset_t m_previousMask{};
    sigset_t m_waitMask{};
};
