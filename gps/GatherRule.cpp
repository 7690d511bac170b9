#include "gps/GatherRule.h"

bool GatherRule::AfterRead(DWORD tick, DWORD bytes) {
    const bool paused = !m_read || tick - m_lastTick >= kBusyGapMs;
    m_read = true;
    m_lastTick = tick;
    const bool full = bytes >= m_bufferSize;
    if (paused)
        m_tooFast = false;
    else if (m_gathering && full)
        m_tooFast = true;
    m_gathering = !paused && !full && !m_tooFast;
    return m_gathering;
}
