#pragma once

#include <csignal>

// Turns SIGINT, SIGTERM and SIGHUP into a stop request that the main loop sees at its
// next wait, with no race: the signals stay blocked except inside ppoll(), which gets
// WaitMask(). SIGPIPE is ignored, so a write to a closed file can only fail.
class SignalWatch {
public:
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    bool StopRequested() const;
    int SignalNumber() const;
    const sigset_t* WaitMask() const { return &m_waitMask; }

private:
    sigset_t m_previousMask{};
    sigset_t m_waitMask{};
};
