#include "UpdatePacer.h"

int UpdatePacer::WaitBeforeUpdate(Clock::time_point now) {
    if (!m_updated)
        return 0;
    const auto since = now - m_lastUpdate;
    if (since >= kFrame)
        m_busyRequests = 0;
    else if (m_busyRequests < kBusyRequests)
        ++m_busyRequests;
    const auto interval = m_busyRequests >= kBusyRequests ? kBusyInterval : kFrame;
    if (since >= interval)
        return 0;
    // Rounded up, so the update never runs before its time.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(interval - since).count());
}

void UpdatePacer::Updated(Clock::time_point now) {
    m_lastUpdate = now;
    m_updated = true;
}
