#pragma once
// When the reader lets a busy line's bytes gather before its next read. A receiver that never
// pauses at 115200 baud sends a sentence every few milliseconds, and a reader that wakes for
// each pays a wake-up, a read and a wait for every sentence; one that sleeps kGatherMs between
// reads takes several sentences in one. The gathering is shorter than a display frame, so that
// no line waits as long as the screen makes it wait anyway, and so that a console following
// the line still finds its lines coming within a frame of each other: it counts such a stream
// as busy and settles to a few updates a second.
//
// The line is busy once two reads follow each other closer than kBusyGapMs (a line at 115200
// baud brings a sentence every 6 ms; at 57600 baud and slower each sentence is read as it
// comes), and stays busy while each gathering finds bytes waiting. A pause in the stream (a
// receiver's second ending) ends the gathering, so the first bytes after it are read at once. A
// read that fills the buffer leaves more waiting, and the next follows at once; once a gathering
// has filled the buffer, the stream is faster than gathering can serve (a flood at full speed, a
// fast network source), and the reader reads as fast as it can until the next pause. Times are real
// milliseconds, not the program's tick count, which tests may hold still.
#include "platform/WinTypes.h"

class GatherRule {
public:
    static constexpr DWORD kGatherMs = 10;
    static constexpr DWORD kBusyGapMs = 8;
    // A read after a gathering that found bytes waiting returns within this long of the last.
    static constexpr DWORD kStillBusyMs = kGatherMs + kBusyGapMs;

    explicit GatherRule(DWORD bufferSize) : m_bufferSize(bufferSize) {}
    // After a read of bytes (more than 0) that returned at ms: whether the next read waits
    // kGatherMs first.
    bool AfterRead(DWORD ms, DWORD bytes);

private:
    const DWORD m_bufferSize;
    bool m_read = false; // a read has been seen, at m_lastMs
    DWORD m_lastMs = 0;
    bool m_gathering = false;
    bool m_tooFast = false; // a gathering filled the buffer since the last pause
};
