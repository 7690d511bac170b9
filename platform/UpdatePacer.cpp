/*
 * Tells a caller how many milliseconds to hold back an update, counted from the last one, and can
 * widen the spacing when requests keep coming within a frame.
 */
#include "UpdatePacer.h"

#include <cmath>

UpdatePacer::Clock::duration UpdatePacer::FrameAt(double hz) {
    const Clock::duration floor = kFrame;
    // Written as a negation so that NaN gets the floor too.
    if (!(hz > 0) || !std::isfinite(hz))
        return floor;
    const auto frame = std::chrono::ceil<Clock::duration>(std::chrono::duration<double>(1 / hz));
    return frame > floor ? frame : floor;
}

int UpdatePacer::WaitBeforeUpdate(Clock::time_point now) {
    if (!m_updated)
        return 0;
    const auto since = now - m_lastUpdate;
    // A gap of a full frame ends the busy run; shorter ones count up to kBusyRequests, where the
    // count stops.
    if (since >= m_frame)
        m_busyRequests = 0;
    else if (m_settles && m_busyRequests < kBusyRequests)
        ++m_busyRequests;
    const Clock::duration interval =
        m_busyRequests >= kBusyRequests ? Clock::duration(kBusyInterval) : m_frame;
    if (since >= interval)
        return 0;
    // Rounded up, so the update never runs before its time.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(interval - since).count());
}

void UpdatePacer::Updated(Clock::time_point now) {
    m_lastUpdate = now;
    m_updated = true;
}
