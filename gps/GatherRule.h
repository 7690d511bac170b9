#pragma once
// When the reader lets a busy line's bytes gather before its next read. A receiver that never
// pauses at 115200 baud sends a sentence every few milliseconds, and a reader that wakes for
// each pays a wake-up, a read and a wait for every sentence; one that sleeps a display frame
// between reads takes several sentences in one, and no line waits longer than the screen would
// make it wait anyway.
//
// The line is busy while reads follow each other closer than kBusyGapMs. A pause in the stream
// (a receiver's second ending) ends the gathering, so the first bytes after it are read at
// once. A read that fills the buffer leaves more waiting, and the next follows at once; once a
// gathering has filled the buffer, the stream is faster than gathering can serve (a flood at
// full speed, a fast network source), and the reader reads as fast as it can until the next
// pause.
#include "platform/WinTypes.h"

class GatherRule {
public:
    static constexpr DWORD kGatherMs = 16;
    static constexpr DWORD kBusyGapMs = 2 * kGatherMs;

    explicit GatherRule(DWORD bufferSize) : m_bufferSize(bufferSize) {}
    // After a read of bytes (more than 0) that returned at tick: whether the next read waits
    // kGatherMs first.
    bool AfterRead(DWORD tick, DWORD bytes);

private:
    const DWORD m_bufferSize;
    bool m_read = false; // a read has been seen, at m_lastTick
    DWORD m_lastTick = 0;
    bool m_gathering = false;
    bool m_tooFast = false; // a gathering filled the buffer since the last pause
};
