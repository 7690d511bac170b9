#pragma once
// Paces a display that follows a stream: an update after a quiet spell runs at once, updates
// come at most one a display frame, and a stream that never idles (a console scrolling faster
// than anyone reads) settles to five updates a second, so the stream is not spent on drawing:
// each update of a console lays out and paints every line it shows, and on such a line every
// one of them is new.
// A window's paints use the same pacing without the settling: a picture keeps to the frame.
#include <chrono>

class UpdatePacer {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds kFrame{16};
    static constexpr std::chrono::milliseconds kBusyInterval{200};
    // Updates wanted in a row, each within a frame of the last one run, that make a busy stream.
    static constexpr int kBusyRequests = 8;

    UpdatePacer() = default;
    // A pacer of frame-long steps that never settles to the busy interval.
    explicit UpdatePacer(Clock::duration frame) : m_frame(frame), m_settles(false) {}

    // One frame of a screen refreshed hz times a second, never shorter than kFrame (an unknown
    // or absurd rate included): more paints than that cost drawing nobody sees.
    static Clock::duration FrameAt(double hz);

    // Milliseconds to wait before running the update that is wanted now (call once per update).
    int WaitBeforeUpdate(Clock::time_point now = Clock::now());
    // The update has run.
    void Updated(Clock::time_point now = Clock::now());

    void SetFrame(Clock::duration frame) { m_frame = frame; }

private:
    Clock::duration m_frame = kFrame;
    bool m_settles = true;
    Clock::time_point m_lastUpdate{};
    bool m_updated = false;
    int m_busyRequests = 0;
};
