#pragma once

#include <chrono>
#include <cstddef>
#include <limits>

// Paces output to what a serial line carries: baud / 10 bytes a second (a start bit,
// eight data bits, a stop bit). A small burst allowance lets whole lines go at once;
// idle time beyond it is not saved up, so a pause is never followed by a flood.
class LinePacer {
public:
    using Clock = std::chrono::steady_clock;

    // A line speed that never holds a byte back: the terminal's own speed is the limit.
    static constexpr long kUnpaced = std::numeric_limits<long>::max();

    explicit LinePacer(long baud);

    // Starts counting afresh from now, with no credit.
    void Reset(Clock::time_point now);

    // Takes bytes if the line has carried them by now; otherwise false.
    bool Take(std::size_t bytes, Clock::time_point now);

    // When Take(bytes) will succeed.
    Clock::time_point ReadyAt(std::size_t bytes) const;

    double BytesPerSecond() const { return m_bytesPerSecond; }

private:
    void Accrue(Clock::time_point now);

    bool m_unpaced;
    double m_bytesPerSecond;
    double m_burstBytes;
    double m_credit = 0.0;
    Clock::time_point m_last;
};
