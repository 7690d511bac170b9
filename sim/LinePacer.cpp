/*
 * Meters bytes with a credit that grows with elapsed time up to the burst size and is spent by
 * Take(). A refused caller can ask ReadyAt() when to try again. Credit starts at zero.
 */
#include "LinePacer.h"

#include <algorithm>

namespace {

constexpr double kBitsPerByte = 10.0;
constexpr double kBurstSeconds = 0.02;
constexpr double kMinBurstBytes = 256.0;

} // namespace

// m_burstBytes is computed from m_bytesPerSecond, so their declaration order matters. At 57600
// baud the rate is 5760 bytes a second; 20 ms of that is 115.2, so the 256 floor applies.
LinePacer::LinePacer(long baud)
    : m_unpaced(baud == kUnpaced), m_bytesPerSecond(static_cast<double>(baud) / kBitsPerByte),
      m_burstBytes(std::max(kMinBurstBytes, m_bytesPerSecond * kBurstSeconds)),
      m_last(Clock::now()) {}

void LinePacer::Reset(Clock::time_point now) {
    m_credit = 0.0;
    m_last = now;
}

void LinePacer::Accrue(Clock::time_point now) {
    if (now > m_last) {
        const double seconds = std::chrono::duration<double>(now - m_last).count();
        m_credit = std::min(m_credit + seconds * m_bytesPerSecond, m_burstBytes);
        m_last = now;
    }
}

bool LinePacer::Take(std::size_t bytes, Clock::time_point now) {
    if (m_unpaced)
        return true;
    Accrue(now);
    // A line longer than the burst goes once the credit is full, and leaves a debt.
    const double need = std::min(static_cast<double>(bytes), m_burstBytes);
    if (m_credit < need) {
        return false;
    }
    // Takes the full length, not need: 300 bytes against a credit of 256 leave -44.
    m_credit -= static_cast<double>(bytes);
    return true;
}

LinePacer::Clock::time_point LinePacer::ReadyAt(std::size_t bytes) const {
    if (m_unpaced)
        return m_last;
    const double need = std::min(static_cast<double>(bytes), m_burstBytes);
    if (m_credit >= need) {
        return m_last;
    }
    const std::chrono::duration<double> wait((need - m_credit) / m_bytesPerSecond);
    // The cast drops a fraction of a tick; the extra tick keeps the caller from coming too early.
    return m_last + std::chrono::duration_cast<Clock::duration>(wait) + Clock::duration(1);
}
