#pragma once
// Paces a display that follows a stream: an update after a quiet spell runs at once, updates
// come at most one a display frame, and a stream that never idles (a console scrolling faster
// than anyone reads) settles to ten updates a second, so the stream is not spent on drawing.
#include <chrono>

class UpdatePacer {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds kFrame{16};
    static constexpr std::chrono::milliseconds kBusyInterval{100};
    // Updates wanted in a row, each within a frame of the last one run, that make a busy stream.
    static constexpr int kBusyRequests = 8;

    // Milliseconds to wait before running the update that is wanted now (call once per update).
    int WaitBeforeUpdate(Clock::time_point now = Clock::now());
    // The update has run.
    void Updated(Clock::time_point now = Clock::now());

private:
    Clock::time_point m_lastUpdate{};
    bool m_updated = false;
    int m_busyRequests = 0;
};
